/*
 * Shows a window-modal progress dialog with a stop button, and a busy cursor, for as long as an
 * OutputProgress lives. Steps hands the output a callback that moves the bar to the pages done and
 * answers false once stop is pressed.
 */
#include "platform/print/output_progress.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

namespace veltra::print {

OutputProgress::OutputProgress(QWidget* parent, const QString& caption, int pages)
    : dialog_(std::make_unique<QProgressDialog>(parent)) {
  dialog_->setObjectName(QStringLiteral("outputProgress"));
  dialog_->setWindowTitle(caption);
  dialog_->setLabelText(QStringLiteral("%1，共%2页").arg(caption).arg(pages));
  auto* stop = new QPushButton(QStringLiteral("停止"), dialog_.get());
  stop->setObjectName(QStringLiteral("stopOutput"));
  dialog_->setCancelButton(stop);
  // Modal to its window, so that each step lets the windows process their events.
  dialog_->setWindowModality(Qt::WindowModal);
  // Zero shows the dialog at once instead of after a delay.
  dialog_->setMinimumDuration(0);
  // Keeps the dialog up when the bar reaches `pages`.
  dialog_->setAutoClose(false);
  dialog_->setRange(0, pages);
  dialog_->setValue(0);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

OutputProgress::~OutputProgress() { QApplication::restoreOverrideCursor(); }

PageProgress OutputProgress::Steps() {
  // Captures this, so the callback must not be called after this object is destroyed.
  return [this](int done) { return Step(done); };
}

bool OutputProgress::Step(int done) {
  dialog_->setValue(done);
  return !dialog_->wasCanceled();
}

}  // namespace veltra::print
