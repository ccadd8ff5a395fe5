/*
 * Converts table text between UTF-8 and the code page a table file is written in, and maps dBase
 * language driver bytes to and from code page numbers. ForNumber builds a page's converters once
 * through iconv and keeps them for the program's life. A page whose every byte stands alone gets a
 * 256-entry table used in both directions, any other page keeps two iconv handles, and GBK uses
 * the text helpers with neither. Decoding throws TextError at the first bad byte or, when
 * show_unreadable_ is set, writes such bytes as \x escapes. Encoding refuses NUL and unencodable
 * characters and can cut at whole characters to a byte limit.
 */
#include "platform/formats/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "platform/types/error.h"

namespace veltra::formats {

// Both directions of a one-byte code page, filled once from iconv.
struct CodePage::SingleByteTable {
  std::array<char32_t, 256> decode{};  // 0 = undefined (except byte 0)
  bool ascii_as_is = true;              // bytes below 0x80 stand for themselves
  // Reverse of decode. When two bytes decode to the same code point, the lower byte is kept,
  // because bytes are added in rising order and emplace never overwrites an entry.
  std::unordered_map<char32_t, char> encode;
};

namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
// Closed when the last code page goes at exit, so that a leak check sees none.
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

[[noreturn]] void Unsupported(int code_page) {
  ErrorSubject subject;
  subject.reason = "不支持代码页" + std::to_string(code_page) + "：系统中没有它的转换程序";
  throw EngineError(EngineError::Kind::Unsupported, subject.reason, subject);
}

// iconv_open reports failure as (iconv_t)-1 rather than null, and this throws then, so a returned
// handle is always open.
IconvHandle OpenIconv(const char* to, const char* from, int code_page) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) Unsupported(code_page);
  return IconvHandle(cd);
}

}  // namespace

// Both directions of a code page with characters of more than one byte.
// The handles carry conversion state; the engine runs in one thread.
struct CodePage::MultiByteConverter {
  // to_utf8 decodes file bytes; from_utf8 encodes text for the file.
  IconvHandle to_utf8;
  IconvHandle from_utf8;
};

namespace {

// Null when iconv takes some byte as the start of a longer character.
std::unique_ptr<CodePage::SingleByteTable> BuildSingleByteTable(iconv_t cd) {
  // Converts each of the 256 bytes alone into one UTF-32LE unit. A byte that iconv refuses
  // outright stays undefined.
  auto table = std::make_unique<CodePage::SingleByteTable>();
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[4];
    char* in_ptr = &in;
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t in_left = 1, out_left = sizeof out;
    // Resets the conversion state so that what a previous byte left behind cannot change this
    // byte's result.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      // EINVAL means the byte opened an incomplete sequence, so the page is multi-byte and no
      // table is built.
      if (errno == EINVAL) return nullptr;
      continue;
    }
    // Some (cp1255) hold a letter back until they see whether a mark follows.
    if (iconv(cd, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1) || out_left != 0) continue;
    // Little-endian assembly: output bytes 41 00 00 00 give U+0041.
    const char32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
    table->decode[b] = cp;
    table->encode.emplace(cp, in);
  }
  // Any byte below 0x80 that decodes to another code point, or is undefined, turns ascii_as_is
  // off. Byte 0 always passes, since undefined also leaves 0.
  for (int b = 0; b < 0x80; ++b) {
    if (table->decode[b] != static_cast<char32_t>(b)) table->ascii_as_is = false;
  }
  return table;
}

// Converts `in` whole; false when iconv refuses it, with `in_left` the bytes not taken.
bool Convert(iconv_t cd, std::string_view in, std::string& out, std::size_t& in_left) {
  // Room for four output bytes per input byte plus eight for the flush. If more is needed, iconv
  // fails with E2BIG and this returns false.
  out.assign(in.size() * 4 + 8, '\0');
  char* in_ptr = const_cast<char*>(in.data());
  char* out_ptr = out.data();
  in_left = in.size();
  std::size_t out_left = out.size();
  // Handles are cached and shared, so state left by an earlier call is cleared first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const bool done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
  // Trims to the bytes written, so on failure out holds the part converted before the refusal.
  out.resize(out.size() - out_left);
  return done;
}

// iconv's names for the code pages without a "CP" alias there.
std::string IconvName(int code_page) {
  switch (code_page) {
    case kCodePageRoman8: return "HP-ROMAN8";
    case 10000: return "MACINTOSH";
    case 10029: return "MAC-CENTRALEUROPE";
    // Every other number uses iconv's CP alias, e.g. 1252 becomes "CP1252".
    default: return "CP" + std::to_string(code_page);
  }
}

struct Converters {
  std::unique_ptr<CodePage::SingleByteTable> single_byte;
  std::unique_ptr<CodePage::MultiByteConverter> multi_byte;
};

// Built once per code page and kept for the life of the program.
const Converters& ConvertersOf(int code_page) {
  static std::mutex mutex;
  // Entries of a std::map keep their addresses as others are added, so the references and pointers
  // handed out stay valid.
  static std::map<int, Converters> known;
  const std::lock_guard lock(mutex);
  auto found = known.find(code_page);
  if (found == known.end()) {
    const std::string name = IconvName(code_page);
    Converters converters;
    // The UTF-32LE handle lives only for this statement; the table it fills holds plain data. If
    // either OpenIconv throws, nothing is stored, and the page is tried again on the next call.
    converters.single_byte = BuildSingleByteTable(OpenIconv("UTF-32LE", name.c_str(), code_page).get());
    if (!converters.single_byte) {
      converters.multi_byte = std::make_unique<CodePage::MultiByteConverter>(CodePage::MultiByteConverter{
          OpenIconv("UTF-8", name.c_str(), code_page), OpenIconv(name.c_str(), "UTF-8", code_page)});
    }
    found = known.emplace(code_page, std::move(converters)).first;
  }
  return found->second;
}

}  // namespace

CodePage CodePage::ForNumber(int code_page) {
  // GBK is answered by Gbk() without consulting the cache.
  if (code_page == kCodePageGbk) return Gbk();
  const Converters& converters = ConvertersOf(code_page);
  return CodePage(code_page, converters.single_byte.get(), converters.multi_byte.get());
}

namespace {

struct DriverCodePage {
  std::uint8_t id;
  int code_page;
};

// The dBase and Visual dBase language drivers, ordered by byte: a code page
// written anew takes the first byte that names it. 0x00 (none stated) and
// 0x57 (the current Windows code page) are GBK here, where Windows is Chinese.
constexpr DriverCodePage kLanguageDrivers[] = {
    {0x00, 936},   {0x01, 437},   {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x08, 865},   {0x09, 437},
    {0x0A, 850},   {0x0B, 437},   {0x0C, 850},   {0x0D, 437},   {0x0E, 850},   {0x0F, 437},   {0x10, 850},
    {0x11, 437},   {0x12, 850},   {0x13, 932},   {0x14, 850},   {0x15, 437},   {0x16, 850},   {0x17, 865},
    {0x18, 437},   {0x19, 437},   {0x1A, 850},   {0x1B, 437},   {0x1C, 863},   {0x1D, 850},   {0x1F, 852},
    {0x22, 852},   {0x23, 852},   {0x24, 860},   {0x25, 850},   {0x26, 866},   {0x37, 850},   {0x4D, 936},
    {0x4E, 949},   {0x4F, 950},   {0x50, 874},   {0x56, 932},   {0x57, 936},   {0x58, 1252},  {0x59, 1252},
    {0x5E, 437},   {0x5F, 437},   {0x60, 850},   {0x61, 1252},  {0x62, 1252},  {0x64, 852},   {0x65, 866},
    {0x66, 865},   {0x67, 861},   {0x68, 895},   {0x69, 620},   {0x6A, 737},   {0x6B, 857},   {0x6C, 863},
    {0x78, 950},   {0x79, 949},   {0x7A, 936},   {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256},
    {0x85, 862},   {0x86, 737},   {0x87, 852},   {0x88, 857},   {0x96, 10007}, {0x97, 10029}, {0x98, 10006},
    {0x9B, 1250},  {0x9C, 850},   {0xC8, 1250},  {0xC9, 1251},  {0xCA, 1254},  {0xCB, 1253},  {0xCC, 1257},
};

std::string DriverByteText(std::uint8_t id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Two uppercase hex digits with a leading zero kept, e.g. 0x0A gives "0A".
  return std::string("语言驱动字节0x") + kHex[id >> 4] + kHex[id & 0xF];
}

[[noreturn]] void RefuseLanguageDriver(std::uint8_t id, const std::string& why) {
  ErrorSubject subject;
  subject.reason = "的" + DriverByteText(id) + why;
  throw EngineError(EngineError::Kind::Unsupported, subject.reason, subject);
}

}  // namespace

// Looks up the first entry with this byte. An unknown byte, or a code page iconv cannot open, is
// refused with an error naming the driver byte.
CodePage CodePage::ForLanguageDriver(std::uint8_t language_driver) {
  const auto found = std::find_if(std::begin(kLanguageDrivers), std::end(kLanguageDrivers),
                                  [&](const DriverCodePage& d) { return d.id == language_driver; });
  if (found == std::end(kLanguageDrivers)) RefuseLanguageDriver(language_driver, "不是已知的代码页，不能读写这个表");
  try {
    return ForNumber(found->code_page);
  } catch (const EngineError&) {
    RefuseLanguageDriver(language_driver, "所指的代码页" + std::to_string(found->code_page) +
                                              "在系统中没有转换程序，不能读写这个表");
  }
}

// Returns the first table entry for the page, which is the lowest byte because the table is
// ordered by byte. Throws Unsupported when no entry names the page.
std::uint8_t CodePage::LanguageDriver() const {
  if (number_ == kCodePageGbk) return kLanguageDriverGbk;
  for (const auto& driver : kLanguageDrivers) {
    if (driver.code_page == number_) return driver.id;
  }
  ErrorSubject subject;
  subject.reason = "dBase表没有标明代码页" + std::to_string(number_) + "的语言驱动字节";
  throw EngineError(EngineError::Kind::Unsupported, subject.reason, subject);
}

std::string CodePage::Decode(std::string_view bytes) const {
  std::string out;
  AppendDecoded(bytes, out);
  return out;
}

std::string_view CodePage::DecodeView(std::string_view bytes, std::string& scratch) const {
  // GBK counts as keeping ASCII as is. All-ASCII input is then returned itself without copying;
  // otherwise the result lives in scratch until scratch next changes.
  const bool ascii_as_is = !multi_byte_ && (!single_byte_ || single_byte_->ascii_as_is);
  if (ascii_as_is && text::IsAscii(bytes)) return bytes;
  scratch.clear();
  AppendDecoded(bytes, scratch);
  return scratch;
}

void CodePage::AppendDecoded(std::string_view bytes, std::string& out) const {
  // Strict decoding is tried first. On TextError its partial output is dropped back to start and
  // the bytes are decoded again with escapes.
  if (!show_unreadable_) return AppendDecodedStrictly(bytes, out);
  const std::size_t start = out.size();
  try {
    AppendDecodedStrictly(bytes, out);
  } catch (const text::TextError&) {
    out.resize(start);
    AppendShowingUnreadable(bytes, out);
  }
}

// No character of a code page read here takes more than two bytes.
void CodePage::AppendShowingUnreadable(std::string_view bytes, std::string& out) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Decodes one piece strictly, rolling out back on failure, so a failed try leaves nothing
  // behind.
  const auto decodes = [&](std::string_view character) {
    const std::size_t start = out.size();
    try {
      AppendDecodedStrictly(character, out);
      return true;
    } catch (const text::TextError&) {
      out.resize(start);
      return false;
    }
  };
  // Tries one byte, then that byte with its follower; a byte that fits neither becomes \x and two
  // hex digits, e.g. 0x9F becomes "\x9F".
  for (std::size_t i = 0; i < bytes.size();) {
    if (decodes(bytes.substr(i, 1))) {
      ++i;
    } else if (i + 1 < bytes.size() && decodes(bytes.substr(i, 2))) {
      i += 2;
    } else {
      const auto b = static_cast<unsigned char>(bytes[i++]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
}

void CodePage::AppendDecodedStrictly(std::string_view bytes, std::string& out) const {
  if (multi_byte_) {
    std::string converted;
    std::size_t in_left = 0;
    if (!Convert(multi_byte_->to_utf8.get(), bytes, converted, in_left)) {
      // in_left counts bytes iconv did not take, so this is the offset of the first refused byte.
      const std::size_t offset = bytes.size() - in_left;
      throw text::TextError(text::CannotDecodeMessage(static_cast<unsigned char>(bytes[offset]), offset, number_));
    }
    out += converted;
    return;
  }
  if (!single_byte_) {
    text::AppendGbkAsUtf8(bytes, out);
    return;
  }
  out.reserve(out.size() + bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const char32_t cp = single_byte_->decode[b];
    // 0 marks an undefined byte, except byte 0 itself, which decodes to U+0000.
    if (cp == 0 && b != 0) throw text::TextError(text::CannotDecodeMessage(b, i, number_));
    text::AppendUtf8(out, cp);
  }
}

// Throws when the character cannot be encoded, whatever the room. Returns false only when a
// multi-byte encoding would pass max_bytes, so callers stop at a whole character. The one-byte
// path needs no check because its caller loops only while out is below max_bytes.
bool CodePage::AppendEncoded(std::string& out, std::string_view character, char32_t code_point, std::size_t index,
                             std::size_t max_bytes) const {
  if (single_byte_) {
    const auto found = single_byte_->encode.find(code_point);
    if (found == single_byte_->encode.end()) {
      throw text::TextError(text::CannotEncodeMessage(character, code_point, index, number_));
    }
    out += found->second;
    return true;
  }
  std::string encoded;
  std::size_t in_left = 0;
  if (code_point == text::kInvalidCodePoint || !Convert(multi_byte_->from_utf8.get(), character, encoded, in_left)) {
    throw text::TextError(text::CannotEncodeMessage(character, code_point, index, number_));
  }
  if (out.size() + encoded.size() > max_bytes) return false;
  out += encoded;
  return true;
}

namespace {

// Other programs end text at a NUL, so text holding one is refused as text
// the code page cannot hold is.
void RefuseNul(std::string_view utf8) {
  const std::size_t at = utf8.find('\0');
  if (at == std::string_view::npos) return;
  std::size_t index = 0;
  // Counts the code points before the NUL to report its 1-based position: "ab" then NUL is
  // reported as the third character.
  for (std::size_t pos = 0; pos < at; ++index) text::NextCodePoint(utf8, pos);
  throw text::TextError("第" + std::to_string(index + 1) + "个字符是空字符（U+0000），表中的文字不能含有它");
}

}  // namespace

std::string CodePage::Encode(std::string_view utf8) const {
  return EncodeTruncated(utf8, std::string::npos);
}

bool CodePage::CanEncode(std::string_view utf8) const {
  if (utf8.find('\0') != std::string_view::npos) return false;
  // GBK is checked by the text helper rather than by encoding.
  if (!single_byte_ && !multi_byte_) return text::IsGbkEncodable(utf8);
  try {
    Encode(utf8);
    return true;
  } catch (const text::TextError&) {
    return false;
  }
}

std::string_view CodePage::Truncated(std::string_view utf8, std::size_t max_bytes) const {
  if (!single_byte_ && !multi_byte_) return text::TruncateToGbkBytes(utf8, max_bytes);
  // No character is longer here than in UTF-8, so a short enough text fits.
  if (utf8.size() <= max_bytes) return utf8;
  std::size_t length = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t next = pos;
    text::NextCodePoint(utf8, next);
    // One byte per character in a one-byte page. In a multi-byte page each character is encoded to
    // measure it, an unencodable one counting as two. Example: max_bytes 5 with three two-byte
    // characters stops after two, at length 4.
    std::size_t width = 1;
    if (multi_byte_) {
      std::string encoded;
      std::size_t in_left = 0;
      width = Convert(multi_byte_->from_utf8.get(), utf8.substr(pos, next - pos), encoded, in_left) ? encoded.size() : 2;
    }
    if (length + width > max_bytes) break;
    length += width;
    pos = next;
  }
  return utf8.substr(0, pos);
}

std::string CodePage::EncodeTruncated(std::string_view utf8, std::size_t max_bytes) const {
  RefuseNul(utf8);
  if (!single_byte_ && !multi_byte_) return text::Utf8ToGbkTruncated(utf8, max_bytes);
  std::string out;
  std::size_t index = 0;
  // index counts characters for error messages. The loop ends when out reaches max_bytes or a
  // character no longer fits; npos means no limit.
  for (std::size_t pos = 0; pos < utf8.size() && out.size() < max_bytes; ++index) {
    const std::size_t start = pos;
    const char32_t code_point = text::NextCodePoint(utf8, pos);
    if (!AppendEncoded(out, utf8.substr(start, pos - start), code_point, index, max_bytes)) break;
  }
  return out;
}

// out must have room for max_bytes bytes. The result never exceeds that, and the count written is
// returned.
std::size_t CodePage::EncodeTruncatedInto(std::string_view utf8, std::size_t max_bytes, char* out) const {
  RefuseNul(utf8);
  if (!single_byte_ && !multi_byte_) return text::Utf8ToGbkTruncatedInto(utf8, max_bytes, out);
  const std::string encoded = EncodeTruncated(utf8, max_bytes);
  std::memcpy(out, encoded.data(), encoded.size());
  return encoded.size();
}

}  // namespace veltra::formats
