#pragma once
// Long output (thousands of pages to a printer or a PDF file) shows that it
// is working: a bar that steps with each page, a busy cursor, and a button
// that stops it; the windows go on repainting meanwhile.
#include <QString>

#include <memory>

#include "platform/print/page_output.h"

class QProgressDialog;
class QWidget;

namespace veltra::print {

class OutputProgress {
 public:
  OutputProgress(QWidget* parent, const QString& caption, int pages);
  ~OutputProgress();
  OutputProgress(const OutputProgress&) = delete;
  OutputProgress& operator=(const OutputProgress&) = delete;

  // What the output calls after each page.
  PageProgress Steps();

 private:
  bool Step(int done);

  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace veltra::print
