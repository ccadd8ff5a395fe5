/*
 * Builds a working folder of survey tables for the benchmarks. MakeSurveyFolder installs the
 * folder, then writes kfq_1.db with one record per enterprise and kfq_2.db and kfq_5.db with
 * details tied to them; every workload except generated rules also fills three more tables. Values
 * come either from the Synthetic formula, which has no randomness, or from a Returns generator
 * seeded from the record count, so repeated runs give the same records. Fields in a primary or
 * unique index get text built from the record number, and QA01 and Id/ID are then overwritten so
 * that details point to their enterprise.
 */
#include "bench/common/survey_folder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "install/working_folder.h"
#include "platform/formats/table_file.h"
#include "platform/types/error.h"
#include "schema/schema.h"

namespace veltra::bench {
namespace {

namespace fs = std::filesystem;

// The number of rules AddGeneratedRules appends to kfq1_chk.db.
constexpr int kGeneratedRules = 200;

// Zero-padded to six digits: 7 gives "000007".
std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", n);
  return text;
}

// A value for field `f` of record `n`: keys where the tables need them,
// else small codes and numbers of which about one in a thousand is negative.
Value Synthetic(const FieldDef& field, int n, int f) {
  // For n=5, f=2, a String field of 6 bytes or more gets Number(37), so "000037"; a shorter one
  // gets 7%3+1, so "2"; an Integer gets 7.
  switch (field.type) {
    case FieldType::String: {
      std::string text = std::to_string((n + f) % 3 + 1);
      if (field.size >= 6) text = Number((n * 7 + f) % 1000000);
      return Value::Text(text);
    }
    case FieldType::Float:
      // Negative only when (n*13+f)%1000 is 0; the magnitude runs from 1 to 1000. For n=5, f=2 the
      // value is 67%1000, which is nonzero, so it is +6.0.
      return Value::Float(((n * 13 + f) % 1000 == 0 ? -1.0 : 1.0) * (n % 1000 + 1));
    case FieldType::SmallInt:
    case FieldType::Integer:
      return Value::Integer((n + f) % 100);
    default:
      return Value();
  }
}

// Values as a year's returns hold them, drawn at random for every field.
class Returns {
 public:
  // LongTexts and Shuffled fill long texts to the field's width; Shuffled leaves one value in 4
  // empty, the others one in 20.
  Returns(unsigned seed, SurveyWorkload workload)
      : random_(seed),
        long_texts_(workload == SurveyWorkload::LongTexts || workload == SurveyWorkload::Shuffled),
        empty_one_in_(workload == SurveyWorkload::Shuffled ? 4 : 20) {}

  // Every call draws from the one generator, so each value depends on how many draws came before
  // it in the table's field and record order.
  Value Of(const std::string& table, const FieldDef& field) {
    if (Draw(empty_one_in_) == 0) return Value();  // left empty
    switch (field.type) {
      case FieldType::String: return Value::Text(TextOf(table, field));
      case FieldType::Float:
      case FieldType::Money: {
        // The scale is a power of ten from 1 to 100000, and the value is a whole number of tenths
        // below it: a draw of 3 gives a scale of 1000 and a value of at most 999.9. One value in
        // 50 is negated.
        const double scale = std::pow(10.0, Draw(6));
        const double value = static_cast<double>(Draw(static_cast<unsigned>(scale * 10))) / 10;
        return Value::Float(Draw(50) == 0 ? -value : value);
      }
      case FieldType::SmallInt:
      case FieldType::Integer: return Value::Integer(Draw(1000));
      // The offset is 0 to 364 days from 1 January 2011, so every date falls within that year.
      case FieldType::Date: return Value::FromDate(Date{MakeDate(2011, 1, 1)->day + static_cast<int>(Draw(365))});
      default: return Value();
    }
  }

  // Unique text of at most `size` bytes for record `n`.
  std::string Unique(int n, int size) {
    std::string text = Number(n);
    while (static_cast<int>(text.size()) + 2 <= size && (long_texts_ || text.size() < 12)) text += Chinese();
    return text;
  }

  // About `each` on average: a fifth none, most a few, one in 25 a great many.
  int SkewedCount(int each) {
    // For each=3: r below 20 gives 0; r from 20 to 95 gives 1 to 5; r from 96 gives 12 to 23. The
    // mean is about 0.76*3 + 0.04*17.5, which is about 3.
    const unsigned r = Draw(100);
    if (r < 20) return 0;
    if (r < 96) return 1 + static_cast<int>(Draw(static_cast<unsigned>(2 * each - 1)));
    return 4 * each + static_cast<int>(Draw(static_cast<unsigned>(4 * each)));
  }

  template <typename T>
  void Shuffle(std::vector<T>& items) {
    std::shuffle(items.begin(), items.end(), random_);
  }

 private:
  // `below` must be nonzero, because it is used as the modulus.
  unsigned Draw(unsigned below) { return static_cast<unsigned>(random_() % below); }

  std::string Chinese() {
    static const char* const kCharacters[] = {"企", "业", "科", "技", "产", "品", "开", "发", "有", "限",
                                              "公", "司", "北", "京", "上", "海", "中", "心", "电", "子"};
    return kCharacters[Draw(std::size(kCharacters))];
  }

  std::string TextOf(const std::string& table, const FieldDef& field) {
    // A one-byte text is a digit from 1 to 4.
    if (field.size == 1) return std::to_string(1 + Draw(4));
    // For example, month 3 gives "201103".
    if (table == "kfq_5.db" && field.size == 6) {  // a project's start or end, year and month
      const unsigned month = 1 + Draw(12);
      return "2011" + std::string(month < 10 ? "0" : "") + std::to_string(month);
    }
    std::string text;
    // Fields of up to 20 bytes get from 1 to size random digits.
    if (field.size <= 20) {
      const unsigned length = 1 + Draw(static_cast<unsigned>(field.size));
      while (text.size() < length) text += static_cast<char>('0' + Draw(10));
      return text;
    }
    // With long texts the count is size/2 characters; otherwise it is from 1 to the smaller of
    // size/2 and 20.
    const unsigned characters =
        long_texts_ ? static_cast<unsigned>(field.size / 2) : 1 + Draw(static_cast<unsigned>(std::min(field.size / 2, 20)));
    for (unsigned c = 0; c < characters; ++c) text += Chinese();
    return text;
  }

  std::mt19937 random_;
  bool long_texts_;
  unsigned empty_one_in_;
};

void SetText(formats::Record& record, const FieldDefs& fields, const char* name, std::string value) {
  // The field is found by name in `fields`, and its value is replaced with the text.
  record[FindField(fields, name)] = Value::Text(std::move(value));
}

// Record `n` of `table` as returned: unique fields told apart by `n`.
formats::Record ReturnedRecord(const schema::TableDef& table, const std::set<std::string>& unique, Returns& returns,
                               int n) {
  formats::Record record;
  record.reserve(table.fields.size());
  for (const FieldDef& field : table.fields) {
    // Fields are filled in table order; a field in any unique index takes Unique(n, size) instead
    // of a random value.
    record.push_back(unique.count(field.name) ? Value::Text(returns.Unique(n, field.size))
                                              : returns.Of(table.file_name, field));
  }
  return record;
}

// Which enterprise (from 0) each record belongs to and its sequence there (from 1).
using RecordKeys = std::vector<std::pair<int, int>>;

RecordKeys KeysOf(int enterprises, int per_enterprise) {
  RecordKeys keys;
  // For enterprises=2 and per_enterprise=3 this gives (0,1), (0,2), (0,3), (1,1), (1,2), (1,3).
  for (int n = 0; n < enterprises * per_enterprise; ++n) keys.emplace_back(n / per_enterprise, n % per_enterprise + 1);
  return keys;
}

std::vector<formats::Record> Records(const char* table, const RecordKeys& keys, const char* sequence,
                                     SurveyWorkload workload) {
  const schema::TableDef& definition = *schema::FindTable(table);
  const FieldDefs& fields = definition.fields;
  const std::set<std::string> unique = UniqueFields(definition);
  const int count = static_cast<int>(keys.size());
  // The seed depends only on the record count, so two tables with the same count draw the same
  // sequence.
  Returns returns(static_cast<unsigned>(2011 + count), workload);
  std::vector<formats::Record> records;
  records.reserve(keys.size());
  for (int n = 0; n < count; ++n) {
    formats::Record record;
    if (workload == SurveyWorkload::GeneratedRules) {
      for (std::size_t f = 0; f < fields.size(); ++f) record.push_back(Synthetic(fields[f], n, static_cast<int>(f)));
    } else {
      record = ReturnedRecord(definition, unique, returns, n);
    }
    // Enterprises are numbered from 000001: the key (4,2) gives QA01 "000005".
    const std::string qa01 = Number(keys[n].first + 1);
    SetText(record, fields, "QA01", qa01);
    // A detail record gets its sequence field set to k and ID set to QA01_k, such as "000005_2"; a
    // master record gets Id equal to QA01.
    if (sequence != nullptr) {
      const std::string k = std::to_string(keys[n].second);
      SetText(record, fields, sequence, k);
      SetText(record, fields, "ID", qa01 + "_" + k);
    } else {
      SetText(record, fields, "Id", qa01);
    }
    records.push_back(std::move(record));
  }
  // The shuffle comes after the keys are set, so each record keeps its keys and only the file
  // order changes.
  if (workload == SurveyWorkload::Shuffled) returns.Shuffle(records);
  return records;
}

// The details of `enterprises`, `each` an enterprise on average when the
// workload skews their counts, else exactly.
RecordKeys DetailKeys(int enterprises, int each, SurveyWorkload workload) {
  // Only the shuffled workload skews the counts; the others give exactly `each` per enterprise.
  if (workload != SurveyWorkload::Shuffled) return KeysOf(enterprises, each);
  Returns counts(static_cast<unsigned>(enterprises * each), workload);
  RecordKeys keys;
  for (int e = 0; e < enterprises; ++e) {
    const int count = counts.SkewedCount(each);
    for (int k = 1; k <= count; ++k) keys.emplace_back(e, k);
  }
  return keys;
}

void WriteSurveyTable(const fs::path& folder, const char* name, const RecordKeys& keys, const char* sequence,
                      SurveyWorkload workload) {
  // The table must be in the schema, because FindTable's result is dereferenced.
  formats::CreateTableFile(folder / name, formats::TableKind::Paradox, schema::FindTable(name)->fields,
                           Records(name, keys, sequence, workload));
}

// Plain rules over the enterprise table's numeric fields.
void AddGeneratedRules(const fs::path& folder) {
  // The table is the kfq1_chk.db installed by CreateWorkingFolder, so this must run after it.
  // `numbers` must not be empty, because it is used as a modulus.
  auto rules = formats::OpenTableFile(folder / "kfq1_chk.db");
  const FieldDefs& fields = schema::FindTable("kfq_1.db")->fields;
  std::vector<std::string> numbers;
  for (const FieldDef& field : fields)
    if (field.type == FieldType::Float) numbers.push_back(field.name);
  for (int r = 0; r < kGeneratedRules; ++r) {
    // For r=1, a is numbers[1] and b is numbers[10 % size]. Odd r gives a ">=0" rule, and even r
    // gives a rule bounding a by b plus 1000. Every third r, starting from r=0, takes the other
    // text in the fourth column set here. Columns 3 and beyond 4 keep their default values.
    const std::string& a = numbers[r % numbers.size()];
    const std::string& b = numbers[(r * 7 + 3) % numbers.size()];
    formats::Record rule(rules->fields().size());
    rule[0] = Value::Text(a);
    rule[1] = Value::Text(r % 2 ? a + ">=0" : a + "<=" + b + "+1000");
    rule[2] = Value::Text("生成规则" + std::to_string(r));
    rule[4] = Value::Text(r % 3 ? "错误" : "警告");
    rules->Append(rule);
  }
}

}  // namespace

const char* WorkloadName(SurveyWorkload workload) {
  switch (workload) {
    case SurveyWorkload::GeneratedRules: return "generated rules";
    case SurveyWorkload::YearsReturns: return "a year's returns";
    case SurveyWorkload::LongTexts: return "a year's returns with long texts";
    case SurveyWorkload::Shuffled: return "shuffled returns with skewed details";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

void MakeSurveyFolder(const fs::path& folder, int enterprises, SurveyWorkload workload) {
  // This runs first because AddGeneratedRules appends to a table that the installation creates.
  install::CreateWorkingFolder(folder);
  WriteSurveyTable(folder, "kfq_1.db", KeysOf(enterprises, 1), nullptr, workload);
  WriteSurveyTable(folder, "kfq_2.db", DetailKeys(enterprises, kProductsEach, workload), "QE01", workload);
  WriteSurveyTable(folder, "kfq_5.db", DetailKeys(enterprises, kProjectsEach, workload), "Qh00", workload);
  if (workload == SurveyWorkload::GeneratedRules) {
    AddGeneratedRules(folder);
    return;
  }
  // The other tables the report builders read, returned alike.
  for (const auto& [table, count] : {std::pair{"rjjdqy.db", enterprises}, std::pair{"gjxm.db", enterprises * 2},
                                     std::pair{"dfxm2.db", enterprises * 2}}) {
    const schema::TableDef& definition = *schema::FindTable(table);
    const std::set<std::string> unique = UniqueFields(definition);
    Returns returns(static_cast<unsigned>(count), workload);
    std::vector<formats::Record> records;
    records.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) records.push_back(ReturnedRecord(definition, unique, returns, n));
    if (workload == SurveyWorkload::Shuffled) returns.Shuffle(records);
    formats::CreateTableFile(folder / table, formats::TableKind::Paradox, definition.fields, records);
  }
}

// The result is the union over primary and unique indexes, so a field in several of them appears
// once.
std::set<std::string> UniqueFields(const schema::TableDef& table) {
  std::set<std::string> fields;
  for (const db::IndexDef& index : table.indexes) {
    if (!index.primary && !index.unique) continue;
    for (const std::string& name : db::SplitFieldList(index.fields)) fields.insert(name);
  }
  return fields;
}

std::optional<FolderOptions> ParseFolderOptions(int argc, char** argv, bool generates) {
  FolderOptions options;
  // Arguments are read in order, and later ones override earlier ones. "--folder" as the last
  // argument has no value and falls through to the usage message.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folder" && i + 1 < argc) {
      options.folder = argv[++i];
    } else if (generates && arg == "--returns") {
      options.workload = SurveyWorkload::YearsReturns;
    } else if (generates && arg == "--long-texts") {
      options.workload = SurveyWorkload::LongTexts;
    } else if (generates && arg == "--shuffled") {
      options.workload = SurveyWorkload::Shuffled;
    } else if (generates && std::atoi(arg.c_str()) > 0) {
      options.enterprises = std::atoi(arg.c_str());
    } else {
      std::fprintf(stderr, "usage: %s %s[--folder DIR]\n", argv[0], generates ? "[N] [--returns | --long-texts | --shuffled] " : "");
      return std::nullopt;
    }
  }
  return options;
}

int RunReportingEngineErrors(const char* program, const std::function<int()>& work) {
  try {
    // Only EngineError becomes exit status 1; any other exception passes through.
    return work();
  } catch (const EngineError& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
    return 1;
  }
}

}  // namespace veltra::bench
