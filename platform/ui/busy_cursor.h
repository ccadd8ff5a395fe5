#pragma once
// The wait cursor over every window while a long step (a statement, a
// large result) runs in the window's thread; the cursor before comes back
// however the step ends.
namespace veltra::ui {

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool shown_ = false;
};

}  // namespace veltra::ui
