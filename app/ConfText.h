// The settings file's text: the INI form Qt's QSettings reads and writes
// (sections of key=value lines, values escaped and quoted its way, lists
// split at commas), read and written here so that a change can be made
// under the game's own lock, merged with what another game wrote. Keys the
// game does not know are kept as they were.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// A value as QSettings would give it.
struct ConfValue {
  enum class Kind {
    Invalid,  // @Invalid(): an empty list, or nothing
    Text,     // one string
    List,     // strings separated by commas
    Other,    // a stored value of another type (@Variant(...), @Rect(...), ...)
  };
  Kind kind = Kind::Invalid;
  QString text;
  QStringList items;

  // What QVariant's toString() and toStringList() give for it.
  QString ToString() const { return kind == Kind::Text ? text : QString(); }
  QStringList ToStringList() const;
};

class ConfText {
 public:
  // Reads the text; `sound` is false when a section's heading is not closed
  // (the one fault QSettings reports), though as much as can be is read.
  static ConfText Parse(std::string_view text, bool& sound);

  bool Contains(const QString& section, const QString& key) const;
  std::optional<ConfValue> Value(const QString& section, const QString& key) const;

  void SetText(const QString& section, const QString& key, const QString& value);
  void SetList(const QString& section, const QString& key, const QStringList& values);

  // Sections and their keys in order, as QSettings writes a file anew.
  std::string Text() const;

  // A string and a list as values in the file.
  static std::string EscapedText(const QString& value);
  static std::string EscapedList(const QStringList& values);

 private:
  // Section (empty: the [General] one) -> key -> the value's text in the file.
  std::map<QString, std::map<QString, std::string>> sections_;
};

}  // namespace vesk
