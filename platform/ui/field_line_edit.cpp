/*
 * A line edit that shows and stores one database field. ShowValue sets the shared state, mask_ and
 * size_limit_, from the field: a field with an edit mask is shown through mask_.Format, and a
 * plain sized string field gets a GbkSizeValidator instead. StoreInto turns the text back through
 * the mask and throws EngineError when it does not fit. TypeKey sends keys to QLineEdit when there
 * is no mask, and otherwise to TypeMasked, which overwrites single input places in place and never
 * inserts. mouseReleaseEvent pulls the cursor back to the first blank input place before the
 * click.
 */
#include "platform/ui/field_line_edit.h"

#include <QKeyEvent>
#include <QValidator>

#include "platform/db/dataset.h"
#include "platform/types/error.h"
#include "platform/ui/component.h"
#include "platform/ui/gbk_size_validator.h"

namespace veltra::ui {

// True for keys that would alter the text: Backspace, Delete, paste, cut, or a printable character
// typed without Control. Characters below space and DEL (0x7f) do not count as typing.
bool ChangesText(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) return true;
  if (event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut)) return true;
  // Some platforms give a shortcut such as Ctrl+A its letter as text.
  if (event.modifiers() & Qt::ControlModifier) return false;
  const QString typed = event.text();
  return !typed.isEmpty() && typed.at(0) >= QChar(' ') && typed.at(0) != QChar(0x7f);
}

// Empty text clears the field instead of storing an empty string.
void StoreText(db::Field& field, const std::string& text) {
  if (text.empty()) field.Clear();
  else field.SetAsString(text);
}

FieldLineEdit::FieldLineEdit(QWidget* parent) : QLineEdit(parent) {}

// Detaches the validator before the size_limit_ member it points to is destroyed after this body.
FieldLineEdit::~FieldLineEdit() { setValidator(nullptr); }

void FieldLineEdit::ShowValue(const db::Field* field) {
  // Detach before size_limit_.reset() destroys the validator, so the edit never points at a freed
  // object.
  setValidator(nullptr);
  size_limit_.reset();
  // With no field, the mask is empty, so a later StoreInto takes the plain path.
  if (field == nullptr) {
    mask_ = EditMask();
    clear();
    return;
  }
  mask_ = EditMask(field->EditMask());
  const std::string value = field->AsString();
  if (!mask_.empty()) {
    setText(QString::fromStdU32String(mask_.Format(value)));
  } else {
    setText(ToQString(value));
    // Only a String field with a positive Size gets a length limit; a masked field relies on
    // TypeMasked instead.
    if (field->DataType() == FieldType::String && field->Size() > 0) {
      size_limit_ = std::make_unique<GbkSizeValidator>(field->Size());
      setValidator(size_limit_.get());
    }
  }
  // A text longer than the edit shows its start, not its end.
  setCursorPosition(0);
}

void FieldLineEdit::StoreInto(db::Field& field) const {
  // Keeps the raw text for the error message even when the mask path replaces it.
  std::string value = text().toStdString();
  if (!mask_.empty()) {
    // Unformat yields nullopt for text that breaks the mask. The error's hint shows
    // mask_.Format(""), the mask with nothing typed, and then Describe().
    const std::optional<std::string> stored = mask_.Unformat(text().toStdU32String());
    if (!stored) {
      throw EngineError(EngineError::Kind::InvalidValue,
                        "Invalid input value for field " + field.FieldName() + ": \"" + value +
                            "\" does not fit the edit mask \"" + mask_.spec() + "\"",
                        {field.Owner().DisplayName(), field.FieldName(), value, 0, 0,
                         "须按格式“" + QString::fromStdU32String(mask_.Format("")).toStdString() +
                             "”填写：" + mask_.Describe()});
    }
    value = *stored;
  }
  StoreText(field, value);
}

void FieldLineEdit::TypeKey(QKeyEvent* event) {
  // With a mask, every key goes to TypeMasked, including keys it ignores, so QLineEdit never
  // inserts or removes characters.
  if (mask_.empty()) QLineEdit::keyPressEvent(event);
  else TypeMasked(*event);
}

// A character the first place of the selection does not take leaves the
// selection as it was, rather than blanking it for nothing.
bool FieldLineEdit::RefusedOverSelection(const QKeyEvent& event) const {
  const QString typed = event.text();
  // Keys without text, and Backspace or Delete, never count as refused.
  if (typed.isEmpty() || event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) return false;
  int pos = selectionStart();
  while (pos < static_cast<int>(mask_.length()) && !mask_.IsInput(pos)) ++pos;
  return pos < static_cast<int>(mask_.length()) && !mask_.Accept(pos, typed.at(0).unicode());
}

void FieldLineEdit::TypeMasked(const QKeyEvent& event) {
  QString shown = text();
  const int length = static_cast<int>(mask_.length());
  int pos = cursorPosition();
  if (hasSelectedText() && RefusedOverSelection(event)) return;
  if (hasSelectedText()) {
    // Typing over a selection replaces it, as in any edit.
    pos = selectionStart();
    const int end = pos + static_cast<int>(selectedText().size());
    // Only input places inside the selection are blanked; literal characters stay, so the text
    // keeps its length.
    for (int i = pos; i < end && i < length; ++i) {
      if (mask_.IsInput(i)) shown[i] = QChar(mask_.blank());
    }
    setText(shown);
    setCursorPosition(pos);
    // Backspace or Delete over a selection only blanks it and removes nothing more.
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) return;
  }
  if (event.key() == Qt::Key_Backspace) {
    // Walks left past literal places to the nearest input place. Example: literal at 3, cursor at
    // 4 gives pos 2, which is blanked, and the cursor goes to 2. At the start (pos < 0) nothing
    // happens.
    while (--pos >= 0 && !mask_.IsInput(pos)) {}
    if (pos < 0) return;
    shown[pos] = QChar(mask_.blank());
    setText(shown);
    setCursorPosition(pos);
    return;
  }
  while (pos < length && !mask_.IsInput(pos)) ++pos;
  if (pos >= length) return;
  if (event.key() == Qt::Key_Delete) {
    shown[pos] = QChar(mask_.blank());
    setText(shown);
    setCursorPosition(pos);
    return;
  }
  const QString typed = event.text();
  if (typed.isEmpty()) return;  // a paste: the mask takes typed places only
  // The character Accept returns is what gets stored, not necessarily the typed one.
  const std::optional<char32_t> accepted = mask_.Accept(pos, typed.at(0).unicode());
  if (!accepted) return;
  shown[pos] = QChar(*accepted);
  setText(shown);
  ++pos;
  while (pos < length && !mask_.IsInput(pos)) ++pos;
  setCursorPosition(pos);
}

void FieldLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (mask_.empty() || hasSelectedText()) return;
  // A click beyond what was typed puts the cursor where typing goes on.
  const QString shown = text();
  // Scans only the places before the click, and the first blank input place wins. Example: 2 of 6
  // places typed and a click at the end moves the cursor to place 2.
  for (int i = 0; i < cursorPosition() && i < shown.size(); ++i) {
    if (mask_.IsInput(i) && shown[i] == QChar(mask_.blank())) {
      setCursorPosition(i);
      return;
    }
  }
}

}  // namespace veltra::ui
