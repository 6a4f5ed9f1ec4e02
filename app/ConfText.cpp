/*
 * Reads INI text into a map of sections, keys and values, and writes the map out again. Values
 * stay in the map in their escaped form: Parse cuts lines with NextLine and stores what follows
 * the '=', the setters escape before they store, and only Value decodes, through Unescape and
 * Single. Text can therefore write a value nobody changed with the very bytes it was read with.
 * Whatever EscapedString and AsStored write must be undone by Unescape and Single, so the two
 * sides have to change together.
 */
#include "app/ConfText.h"

#include <cstddef>

namespace vesk {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Line ends count as blanks here, which is how NextLine passes over empty lines.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Gives -1 for any other character, which callers use to find where a number ends.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int OctalDigit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

QString FromUtf8(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// One line of the file from `pos`: where it starts, how long it is, where
// its first '=' outside quotes is. A quoted value and a backslash carry a
// line over the line's end; a ';' outside quotes ends it, and a line that
// starts with ';' is skipped.
bool NextLine(std::string_view data, std::size_t& pos, std::size_t& start, std::size_t& length, std::size_t& equals) {
  const std::size_t size = data.size();
  bool inQuotes = false;
  // This is a position in the whole text, not in the line; Parse subtracts `start` from it.
  equals = kNone;
  start = pos;
  while (start < size && IsBlank(data[start])) ++start;
  std::size_t i = start;
  while (i < size) {
    const char ch = data[i++];
    if (ch == '=') {
      // Only the first '=' divides key from value: "a=b=c" is the key "a" with the value "b=c".
      if (!inQuotes && equals == kNone) equals = i - 1;
    } else if (ch == '\n' || ch == '\r') {
      if (i == start + 1) {
        ++start;
      } else if (!inQuotes) {
        // The line end is left unread; the next call skips it as a leading blank.
        --i;
        break;
      }
    } else if (ch == '\\') {
      // The character after a backslash is taken along unseen, so an escaped quote does not open
      // or close quotes and an escaped line end does not end the line. A line end of two
      // characters is taken whole.
      if (i < size) {
        const char next = data[i++];
        if (i < size && ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n'))) ++i;
      }
    } else if (ch == '"') {
      inQuotes = !inQuotes;
    } else if (ch == ';') {
      // A ';' as the first character drops the rest of its line and the blanks after it, and the
      // search starts again from there within the same call.
      if (i == start + 1) {
        while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
        while (i < size && IsBlank(data[i])) ++i;
        start = i;
      } else if (!inQuotes) {
        // The ';' stays for the next call, which finds it first on its line and skips the comment:
        // "a=1;note" gives "a=1" and nothing for the note.
        --i;
        break;
      }
    }
  }
  pos = i;
  length = i - start;
  // The length is zero only at the end of the text, so false ends Parse's loop and each line it
  // sees has a first character.
  return length > 0;
}

// Characters before `limit` came from quotes or escapes, and their blanks belong to the value.
void ChopTrailingBlanks(QString& text, qsizetype limit) {
  qsizetype n = text.size();
  while (n > limit && (text[n - 1] == QLatin1Char(' ') || text[n - 1] == QLatin1Char('\t'))) --n;
  text.truncate(n);
}

// A value's text: one string, or (true) a list split at the commas outside
// quotes. Backslash escapes as in C; quotes keep blanks and commas.
bool Unescape(std::string_view s, QString& text, QStringList& list) {
  static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                     {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
  // `quoted` says that the current item had quotes, after which its trailing blanks are not cut.
  bool isList = false, inQuotes = false, quoted = false;
  std::size_t i = 0;
  const std::size_t size = s.size();
  const auto skipBlanks = [&] {
    while (i < size && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  skipBlanks();
  // Moves forward after each escape and closing quote, so that only plain blanks typed after them
  // can be cut.
  qsizetype chopLimit = text.size();
  bool chop = true;
  while (i < size) {
    const char ch = s[i];
    if (ch == '\\') {
      if (++i >= size) {
        chop = false;
        break;
      }
      const char code = s[i++];
      bool named = false;
      for (const auto& escape : kEscapes)
        if (code == escape[0]) {
          text += QLatin1Char(escape[1]);
          named = true;
          break;
        }
      if (!named) {
        int base = 0, first = -1;
        if (code == 'x') {
          if (i >= size) {
            chop = false;
            break;
          }
          // Without a hex digit after it, "\x" leaves the base at 0 and adds nothing, as does an
          // escape that is not known.
          if (HexDigit(s[i]) >= 0) base = 16, first = 0;
        } else if (OctalDigit(code) >= 0) {
          // The character after the backslash is itself the first octal digit: "\101" runs 1, 8,
          // 65 and gives 'A'.
          base = 8, first = OctalDigit(code);
        } else if ((code == '\n' || code == '\r') && i < size && (s[i] == '\n' || s[i] == '\r') && s[i] != code) {
          ++i;
        }
        if (base != 0) {
          // As many digits as follow are taken, and the value is cut to 16 bits. This is why
          // EscapedString also escapes a hex digit that comes right after a number.
          char16_t value = static_cast<char16_t>(first);
          while (i < size) {
            const int digit = base == 16 ? HexDigit(s[i]) : OctalDigit(s[i]);
            if (digit < 0) break;
            value = static_cast<char16_t>(value * base + digit);
            ++i;
          }
          text += QChar(value);
          if (i >= size) {
            chop = false;
            break;
          }
        }
      }
      chopLimit = text.size();
    } else if (ch == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) {
        // Blanks between a closing quote and the next comma are not part of the item.
        skipBlanks();
        chopLimit = text.size();
      }
    } else if (ch == ',' && !inQuotes) {
      // An item ends here. The value a , "b, c" gives "a", its blank cut, and "b, c", whose comma
      // lies inside quotes.
      if (!quoted) ChopTrailingBlanks(text, chopLimit);
      if (!isList) {
        isList = true;
        list.clear();
      }
      list.append(text);
      text.clear();
      quoted = false;
      ++i;
      skipBlanks();
      chopLimit = text.size();
    } else {
      // The search starts one further on, so a comma inside quotes is taken as plain text and the
      // loop always advances. The characters it stops at are ASCII and cannot cut a UTF-8 sequence
      // in two.
      std::size_t j = i + 1;
      while (j < size && s[j] != '\\' && s[j] != '"' && s[j] != ',') ++j;
      text += FromUtf8(s.substr(i, j - i));
      i = j;
    }
  }
  if (chop && !quoted) ChopTrailingBlanks(text, chopLimit);
  // The last item has no comma after it, so "a," makes a list of "a" and an empty string. Without
  // a comma the value is in `text` and `list` is left alone.
  if (isList) list.append(text);
  return isList;
}

// One string of the file as the value it stands for: @-forms name values
// that are no plain string; "@@" stands for a string that starts with '@'.
ConfValue Single(const QString& s) {
  ConfValue value;
  if (s.startsWith(QLatin1Char('@'))) {
    if (s.endsWith(QLatin1Char(')'))) {
      if (s.startsWith(QLatin1String("@ByteArray(")) || s.startsWith(QLatin1String("@String("))) {
        const qsizetype skip = s.indexOf(QLatin1Char('(')) + 1;
        value.kind = ConfValue::Kind::Text;
        // Takes what lies between the first '(' and the last ')': for "@String(ab)", 11 characters
        // long, that is 11 - 8 - 1 = 2 characters from position 8.
        value.text = s.mid(skip, s.size() - skip - 1);
        return value;
      }
      for (const char* other : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
        if (s.startsWith(QLatin1String(other))) {
          value.kind = ConfValue::Kind::Other;
          return value;
        }
      if (s == QLatin1String("@Invalid()")) return value;
    }
    if (s.startsWith(QLatin1String("@@"))) {
      // One '@' is dropped: "@@home" stands for "@home". Any other text with an '@' in front falls
      // through and is taken as it is.
      value.kind = ConfValue::Kind::Text;
      value.text = s.mid(1);
      return value;
    }
  }
  value.kind = ConfValue::Kind::Text;
  value.text = s;
  return value;
}

ConfValue Decode(std::string_view raw) {
  QString text;
  QStringList list;
  if (!Unescape(raw, text, list)) return Single(text);
  ConfValue value;
  value.kind = ConfValue::Kind::List;
  value.items.reserve(list.size());
  for (const QString& item : list) {
    const ConfValue each = Single(item);
    // One item of another type makes the whole value Other, since the list could not be given as
    // strings without losing it.
    if (each.kind == ConfValue::Kind::Other) return each;
    value.items << each.ToString();
  }
  return value;
}

// The two halves of a surrogate pair must be converted together. `i` is then moved to the second
// half, and the caller's loop steps past it.
void AppendUtf8(std::string& out, const QString& text, qsizetype& i) {
  const QChar ch = text[i];
  if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    out += text.mid(i, 2).toUtf8().toStdString();
    ++i;
  } else {
    out += QString(ch).toUtf8().toStdString();
  }
}

std::string Hex(unsigned value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string digits;
  // The body runs at least once, so 0 gives "0"; 27 gives "1b".
  do {
    digits.insert(digits.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return digits;
}

std::string EscapedString(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()) + 2);
  bool quotes = false, hexFollows = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    if (ch == ';' || ch == ',' || ch == '=') quotes = true;
    // A digit right after a numeric escape would be read as part of it.
    if (hexFollows && ch < 0x80 && HexDigit(static_cast<char>(ch)) >= 0) {
      // U+0001 followed by "a" is written "\x1\x61", for "\x1a" would read back as one character.
      // The flag stays set, because this escape is a number as well.
      out += "\\x" + Hex(ch);
      continue;
    }
    hexFollows = false;
    switch (ch) {
      case '\0':
        out += "\\0";
        // "\0" is read as an octal number, so digits after it would be swallowed too.
        hexFollows = true;
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      case '"':
      case '\\':
        out += '\\';
        out += static_cast<char>(ch);
        break;
      default:
        if (ch <= 0x1F) {
          out += "\\x" + Hex(ch);
          hexFollows = true;
        } else {
          AppendUtf8(out, text, i);
        }
    }
  }
  // Plain blanks at either end would be cut on reading, so they need quotes; a tab has already
  // become "\t".
  if (quotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) out = '"' + out + '"';
  return out;
}

// A string as the file holds it: a NUL in it, or an '@' first, is marked so
// that it does not read as an @-form.
QString AsStored(const QString& value) {
  // The NUL is looked for first: inside "@String(...)" an '@' at the front needs no doubling, as
  // Single takes the contents unchanged.
  if (value.contains(QChar(0))) return QStringLiteral("@String(") + value + QLatin1Char(')');
  return value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
}

}  // namespace

QStringList ConfValue::ToStringList() const {
  switch (kind) {
    case Kind::Text:
      // A list of one is stored just as a single string is, so reading it back gives Text, which
      // has to serve as a list here.
      return {text};
    case Kind::List:
      return items;
    default:
      return {};
  }
}

ConfText ConfText::Parse(std::string_view data, bool& sound) {
  sound = true;
  ConfText conf;
  // A UTF-8 byte order mark would otherwise become part of the first heading or key.
  if (data.substr(0, 3) == "\xef\xbb\xbf") data.remove_prefix(3);
  QString section;
  std::size_t pos = 0, start = 0, length = 0, equals = kNone;
  while (NextLine(data, pos, start, length, equals)) {
    const std::string_view line = data.substr(start, length);
    if (line.front() == '[') {
      std::size_t close = line.find(']');
      if (close == kNone) {
        // The rest of the line then serves as the section's name, and reading goes on.
        sound = false;
        close = line.size();
      }
      // "General" in any case means the unnamed section, which also takes keys that stand before
      // the first heading. "%General" means a section really called "General", and Text writes it
      // back with the '%'.
      const QString name = FromUtf8(Trimmed(line.substr(1, close - 1)));
      if (name.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        section.clear();
      else if (name.compare(QLatin1String("%general"), Qt::CaseInsensitive) == 0)
        section = name.mid(1);
      else
        section = name;
      continue;
    }
    if (equals == kNone) continue;
    const std::size_t at = equals - start;
    // The key is trimmed, but the value keeps its blanks and escapes until Value decodes it. When
    // a key comes twice in a section, the later one wins.
    conf.sections_[section][FromUtf8(Trimmed(line.substr(0, at)))] = std::string(line.substr(at + 1));
  }
  return conf;
}

bool ConfText::Contains(const QString& section, const QString& key) const {
  const auto found = sections_.find(section);
  return found != sections_.end() && found->second.count(key) != 0;
}

// Nothing means that the key is not there; a stored "@Invalid()" gives a value of kind Invalid
// instead.
std::optional<ConfValue> ConfText::Value(const QString& section, const QString& key) const {
  const auto found = sections_.find(section);
  if (found == sections_.end()) return std::nullopt;
  const auto value = found->second.find(key);
  if (value == found->second.end()) return std::nullopt;
  return Decode(value->second);
}

void ConfText::SetText(const QString& section, const QString& key, const QString& value) {
  sections_[section][key] = EscapedText(value);
}

void ConfText::SetList(const QString& section, const QString& key, const QStringList& values) {
  sections_[section][key] = EscapedList(values);
}

std::string ConfText::EscapedText(const QString& value) { return EscapedString(AsStored(value)); }

std::string ConfText::EscapedList(const QStringList& values) {
  // An empty list and a list of one empty string must differ.
  if (values.isEmpty()) return "@Invalid()";
  std::string out;
  for (const QString& value : values) {
    if (!out.empty()) out += ", ";
    out += EscapedString(AsStored(value));
  }
  return out;
}

// The map is sorted and the empty name sorts first, so [General] leads whenever it has keys.
std::string ConfText::Text() const {
  std::string out;
  for (const auto& [section, keys] : sections_) {
    if (keys.empty()) continue;
    if (!out.empty()) out += '\n';
    if (section.isEmpty())
      out += "[General]\n";
    else if (section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
      out += "[%" + section.toStdString() + "]\n";
    else
      out += "[" + section.toStdString() + "]\n";
    for (const auto& [key, raw] : keys) out += key.toStdString() + "=" + raw + "\n";
  }
  return out;
}

}  // namespace vesk
