/*
 * Reads and writes a table kept as GBK comma-separated text: a header line of quoted field names
 * and one line per record, each ending in CR LF. Parser splits the file into lines of cells,
 * honouring quoted cells that hold commas, doubled quotes and line breaks. TextTable loads the
 * whole file into fields, records decoded to UTF-8 text and the raw stored lines. Each change
 * builds a new list of lines, rewrites the file whole through WriteFileAtomically, and only then
 * updates memory. Inside WriteAllOrNothing the changes touch memory only, and the file is written
 * once at the end or reloaded on failure.
 */
#include "platform/formats/text_table.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/formats/file_io.h"
#include "platform/formats/record_checks.h"
#include "platform/text/gbk.h"
#include "platform/types/error.h"

namespace veltra::formats {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Wraps the text in quotes and doubles each quote inside it. Example: say "hi" becomes "say
// ""hi""".
std::string QuoteText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// One line (GBK, without its line end) for the header or a record.
std::string EncodeNames(const FieldDefs& fields, const std::filesystem::path& file) {
  std::string line;
  for (const FieldDef& field : fields) {
    if (!line.empty()) line += ',';
    try {
      // A name that has no GBK form is refused as an InvalidName, carrying the name and the
      // conversion's reason.
      line += QuoteText(text::Utf8ToGbk(field.name));
    } catch (const text::TextError& e) {
      ErrorSubject subject;
      subject.table = file.string();
      subject.value = field.name;
      subject.reason = e.what();
      throw EngineError(EngineError::Kind::InvalidName, "field name " + field.name + " of " + file.string(), subject);
    }
  }
  return line;
}

std::string EncodeRecord(const FieldDefs& fields, const Record& record, const std::filesystem::path& file) {
  // Checks that the record has as many values as there are fields before fields[i] is indexed
  // below.
  CheckRecordWidth(file, record, fields.size());
  std::string line;
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i > 0) line += ',';
    const Value& value = record[i];
    try {
      // Binary values are refused as values that cannot go into a text table.
      if (value.kind() == Value::Kind::Bytes) RefuseValue(file, fields[i].name, "", "存放二进制数据，不能存入文本表");
      const std::string gbk = text::Utf8ToGbk(value.ToDisplayText());
      // Only Text values are quoted; other kinds are written bare as their display text.
      line += value.kind() == Value::Kind::Text ? QuoteText(gbk) : gbk;
    } catch (const text::TextError& e) {
      // A value whose text has no GBK form is refused with the field's name and the value.
      RefuseUnstorableText(file, fields[i].name, value.ToDisplayText(), e.what());
    }
  }
  return line;
}

// FileFormat for line `line` of a text table, `what` in the user's words.
[[noreturn]] void RefuseTextLine(const std::filesystem::path& file, std::size_t line, const std::string& what) {
  ErrorSubject subject;
  subject.table = file.string();
  subject.reason = "第" + std::to_string(line) + "行" + what;
  throw EngineError(EngineError::Kind::FileFormat, file.string() + ": " + subject.reason, subject);
}

// Splits the file into lines of cells, honouring quotes.
class Parser {
 public:
  // Holds views, not copies: `content` and `file` must outlive the parser.
  Parser(std::string_view content, const std::filesystem::path& file) : s_(content), file_(file) {}

  struct Line {
    std::vector<std::string> cells;  // GBK, quotes removed
    std::string_view raw;            // as stored, without the line end
  };

  bool AtEnd() const { return pos_ >= s_.size(); }
  std::size_t line() const { return line_; }

  // Reads cells until a line end or the end of the content. `raw` covers the line as stored,
  // quotes included, without its line end. Example: "a""b",c CR LF gives the cells a"b and c, and
  // line_ goes from 1 to 2.
  Line NextLine() {
    Line line;
    const std::size_t start = pos_;
    while (true) {
      line.cells.push_back(NextCell());
      line.raw = s_.substr(start, pos_ - start);
      // The last line may lack a line end; it is returned without counting a new line.
      if (pos_ >= s_.size()) return line;
      const char c = s_[pos_++];
      if (c == ',') continue;
      // A lone CR or a lone LF also ends the line; only the pair CR LF is taken as one line end.
      if (c == '\r' && pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
      ++line_;
      return line;
    }
  }

 private:
  std::string NextCell() {
    // An unquoted cell runs to the next comma, CR or LF, or to the end; it may be empty.
    if (pos_ >= s_.size() || s_[pos_] != '"') {
      const std::size_t end = std::min(s_.find_first_of(",\r\n", pos_), s_.size());
      std::string cell(s_.substr(pos_, end - pos_));
      pos_ = end;
      return cell;
    }
    // Kept so that an unmatched quote is reported at the line where the cell began, not where the
    // content ended.
    const std::size_t start_line = line_;
    std::string cell;
    ++pos_;
    while (true) {
      if (pos_ >= s_.size()) Fail(start_line, "起头的引号没有配对的结束引号");
      const char c = s_[pos_++];
      if (c == '"') {
        // A doubled quote stands for one quote inside the cell; a single one closes it.
        if (pos_ < s_.size() && s_[pos_] == '"') {
          cell += '"';
          ++pos_;
          continue;
        }
        break;
      }
      // Line breaks inside a quoted cell stay in the cell but still count toward later line
      // numbers.
      if (c == '\n') ++line_;
      cell += c;
    }
    // After the closing quote only a comma, a line end or the end of the content may follow.
    if (pos_ < s_.size() && s_.find_first_of(",\r\n", pos_) != pos_) {
      Fail(line_, "结束引号后面还有文字");
    }
    return cell;
  }

  [[noreturn]] void Fail(std::size_t line, const std::string& what) const { RefuseTextLine(file_, line, what); }

  std::string_view s_;
  const std::filesystem::path& file_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

class TextTable final : public TableFile {
 public:
  // Reads the file at once, so a table that fails to parse is never constructed.
  explicit TextTable(const std::filesystem::path& path) : path_(path) { Load(); }

  TableKind kind() const override { return TableKind::Text; }
  const std::filesystem::path& path() const override { return path_; }
  const FieldDefs& fields() const override { return fields_; }
  int key_field_count() const override { return 0; }
  std::size_t record_count() const override { return records_.size(); }
  std::vector<Record> ReadAll() override { return records_; }

  // CreateTextTable cuts each String value to its field's current width.
  void Rewrite(const std::vector<Record>& records) override { CreateTextTable(path_, fields_, records); }
  void Append(const Record& record) override {
    // Works on a copy of the lines: if Save throws, lines_ and records_ stay as they were.
    std::vector<std::string> lines = lines_;
    lines.push_back(EncodeRecord(fields_, record, path_));
    Save(std::move(lines));
    // Memory keeps the display text, as reading the file back would give it, and widens the fields
    // to fit it.
    records_.push_back(AsText(record));
    Widen(records_.back());
  }

  void Overwrite(std::size_t position, const Record& record) override {
    CheckRecordPosition(path_, position, records_.size());
    std::vector<std::string> lines = lines_;
    lines[position] = EncodeRecord(fields_, record, path_);
    Save(std::move(lines));
    records_[position] = AsText(record);
    Widen(records_[position]);
  }

  void Remove(std::size_t position) override {
    CheckRecordPosition(path_, position, records_.size());
    std::vector<std::string> lines = lines_;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(position));
    Save(std::move(lines));
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(position));
  }

  // Every write replaces the file whole and flushed.
  void Sync() override {}

  // A group's writes change memory only; the file is written once at its end.
  void WriteAllOrNothing(const std::function<void()>& writes) override {
    // While in_group_ is set, each Save only replaces lines_, so the writes change memory and
    // nothing reaches the file.
    in_group_ = true;
    try {
      writes();
      in_group_ = false;
      // in_group_ is cleared first so that this Save writes the file.
      Save(std::move(lines_));
    } catch (...) {
      in_group_ = false;
      try {
        // Reading the file back throws away the memory changes of the failed group, or of the
        // failed final write.
        Load();
      } catch (const EngineError&) {
        // Read again at the next open; the caller hears of the first failure.
      }
      throw;
    }
  }

 private:
  void Load() {
    fields_.clear();
    records_.clear();
    lines_.clear();
    const std::string content = ReadWholeFile(path_);
    Parser parser(content, path_);
    if (parser.AtEnd()) Fail(1, "缺少字段名的标题行");
    for (const std::string& name : parser.NextLine().cells) {
      std::string utf8 = Decode(name, 1);
      if (utf8.empty()) Fail(1, "第" + std::to_string(fields_.size() + 1) + "个字段没有名称");
      // Each field starts with width 1 and is widened as records are read.
      fields_.push_back(FieldDef{std::move(utf8), FieldType::String, 1, 0});
    }
    while (!parser.AtEnd()) {
      // The number is taken before NextLine advances it, so errors name the line where the record
      // begins.
      const std::size_t line = parser.line();
      Parser::Line parsed = parser.NextLine();
      // Every record must have exactly as many cells as the header has names.
      if (parsed.cells.size() != fields_.size()) {
        Fail(line, "有" + std::to_string(parsed.cells.size()) + "个值，标题行却有" + std::to_string(fields_.size()) +
                       "个字段");
      }
      Record record;
      for (const std::string& cell : parsed.cells) record.push_back(Value::Text(Decode(cell, line)));
      Widen(record);
      records_.push_back(std::move(record));
      // The raw stored line is kept so that later saves write untouched records back byte for
      // byte.
      lines_.emplace_back(parsed.raw);
    }
  }

  [[noreturn]] void Fail(std::size_t line, const std::string& what) const { RefuseTextLine(path_, line, what); }

  std::string Decode(std::string_view gbk, std::size_t line) const {
    try {
      return text::GbkToUtf8(gbk);
    } catch (const text::TextError& e) {
      // Fail never returns, so no value follows.
      Fail(line, std::string("的文字无法识别：") + e.what());
    }
  }

  // The record as reading the file back gives it.
  static Record AsText(const Record& record) {
    Record text;
    for (const Value& v : record) text.push_back(Value::Text(v.ToDisplayText()));
    return text;
  }

  // Each String field is as wide as its widest value.
  void Widen(const Record& record) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (record[i].is_null()) continue;
      // A field's width only grows, measured by GbkLength over the values' text.
      fields_[i].size = std::max(fields_[i].size, static_cast<int>(text::GbkLength(record[i].text())));
    }
  }

  // Writes the file whole (outside a group); memory follows only once it is written.
  void Save(std::vector<std::string> lines) {
    if (!in_group_) {
      std::string content = EncodeNames(fields_, path_);
      content += kLineEnd;
      for (const std::string& line : lines) {
        content += line;
        content += kLineEnd;
      }
      WriteFileAtomically(path_, content);
    }
    // lines_ is replaced only after a successful write, or at once inside a group.
    lines_ = std::move(lines);
  }

  std::filesystem::path path_;
  FieldDefs fields_;
  std::vector<Record> records_;
  std::vector<std::string> lines_;  // each record as stored, so rewrites keep untouched lines
  bool in_group_ = false;
};

}  // namespace

std::unique_ptr<TableFile> OpenTextTable(const std::filesystem::path& path) {
  return std::make_unique<TextTable>(path);
}

void CreateTextTable(const std::filesystem::path& path, const FieldDefs& fields,
                     const std::vector<Record>& records) {
  std::string content = EncodeNames(fields, path);
  content += kLineEnd;
  for (const Record& record : records) {
    // Works on a copy so the caller's records stay uncut; only Text values of String fields are
    // shortened to their field's width.
    Record cut = record;
    for (std::size_t i = 0; i < cut.size() && i < fields.size(); ++i) {
      if (fields[i].type == FieldType::String && cut[i].kind() == Value::Kind::Text) {
        cut[i] = Value::Text(std::string(text::TruncateToGbkBytes(cut[i].text(), fields[i].size)));
      }
    }
    // Every record passes through the same width and encoding checks as Append.
    content += EncodeRecord(fields, cut, path);
    content += kLineEnd;
  }
  // Header and records go to disk in one whole-file write.
  WriteFileAtomically(path, content);
}

}  // namespace veltra::formats
