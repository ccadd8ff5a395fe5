#include "platform/ui/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace veltra::ui {

BusyCursor::BusyCursor() {
  // Engine code may run without an application object (tools, tests).
  if (qGuiApp == nullptr) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  shown_ = true;
}

BusyCursor::~BusyCursor() {
  if (shown_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace veltra::ui
