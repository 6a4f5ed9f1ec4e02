/*
 * Loads the window placement and the told passwords from an INI file, and writes them back through
 * one QSettings object. The constructor reads at once, into local copies that replace the members
 * only if every value makes sense. Otherwise the defaults apply, and writable_ decides whether
 * Save may touch the file at all. SetPlacement waits for a later Save, while AddPassword saves by
 * itself.
 */
#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <regex>

namespace vesk {
namespace {

const char kPositionX[] = "window/x";
const char kPositionY[] = "window/y";
const char kScale[] = "window/scale";
const char kFullScreen[] = "window/fullscreen";
const char kPasswords[] = "passwords/told";

// Larger scales than this fit no screen there is.
constexpr int kMostScale = 64;

std::string Utf8(const QString& text) { return text.toStdString(); }

// Goes through text because an INI file hands its values back as strings. A missing key becomes an
// empty string and so gives nothing, as "12px" does.
std::optional<int> IntegerValue(const QVariant& value) {
  bool ok = false;
  const int number = value.toString().toInt(&ok);
  if (!ok) return std::nullopt;
  return number;
}

}  // namespace

std::optional<std::string> ToldPassword(const std::string& message) {
  // Takes the first quoted text after the word: `The password is "owl"` gives owl. Quotes before
  // the word are passed over, and an empty pair never matches. The backslash before the last quote
  // keeps the raw string from ending there.
  static const std::regex told(R"([Pp]assword[^"]*"([^"]+)\")");
  std::smatch match;
  if (!std::regex_search(message, match, told)) return std::nullopt;
  return match[1].str();
}

QString Settings::DefaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/veskgame/veskgame.conf");
}

Settings::Settings(std::ostream& err, const QString& path) : err_(err), path_(path.isEmpty() ? DefaultPath() : path) {
  Read();
}

Settings::~Settings() = default;

void Settings::Read() {
  // Also clears what may be held already, so no part of a refused file survives.
  const auto useDefaults = [this](const std::string& why) {
    placement_ = WindowPlacement();
    passwords_.clear();
    err_ << "veskgame: " << why << "; using the default settings\n";
  };
  if (QFileInfo::exists(path_) && !QFileInfo(path_).isReadable()) {
    // Left as it is: what cannot be read must not be overwritten either.
    writable_ = false;
    settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
    useDefaults("cannot read " + Utf8(path_));
    return;
  }
  settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
  // A file that does not exist is no error to QSettings: a first run passes as sound and gets the
  // defaults without a message.
  bool sound = settings_->status() == QSettings::NoError;
  WindowPlacement placement;
  QStringList passwords;
  if (sound) {
    const bool hasX = settings_->contains(kPositionX), hasY = settings_->contains(kPositionY);
    const std::optional<int> x = IntegerValue(settings_->value(kPositionX));
    const std::optional<int> y = IntegerValue(settings_->value(kPositionY));
    // The position counts only as a pair: one coordinate alone, or one that is no number, condemns
    // the file.
    if (hasX != hasY || (hasX && (!x || !y))) sound = false;
    if (hasX && x && y) {
      placement.placed = true;
      placement.position = QPoint(*x, *y);
    }
    if (settings_->contains(kScale)) {
      const std::optional<int> scale = IntegerValue(settings_->value(kScale));
      if (!scale || *scale < 1 || *scale > kMostScale) sound = false;
      // The 0 stands in only for a scale that is no number, and then the placement is thrown away.
      placement.scale = scale.value_or(0);
    }
    if (settings_->contains(kFullScreen)) {
      const QString value = settings_->value(kFullScreen).toString();
      // Only these two spellings pass, the same ones that Save writes.
      if (value != QLatin1String("true") && value != QLatin1String("false")) sound = false;
      placement.fullScreen = value == QLatin1String("true");
    }
    const QVariant told = settings_->value(kPasswords);
    passwords = told.toStringList();
    // An absent key is fine; a value with text in it that yields no list is not.
    if (told.isValid() && passwords.isEmpty() && !told.toString().isEmpty()) sound = false;
  }
  if (sound) {
    placement_ = placement;
    // Empty and repeated passwords are dropped quietly, without condemning the file.
    for (const QString& password : passwords)
      if (!password.isEmpty() && !passwords_.contains(password)) passwords_ << password;
    return;
  }
  // Set aside, so that nothing the player had is lost, and started afresh.
  settings_.reset();
  const QString aside = path_ + QStringLiteral(".corrupt");
  // QFile::rename does not overwrite, so an earlier set-aside file must go first; just the latest
  // is kept.
  QFile::remove(aside);
  const bool moved = QFile::rename(path_, aside);
  // The corrupt file is still in place, so Save must not write over it.
  if (!moved) writable_ = false;
  settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
  useDefaults(Utf8(path_) + " is corrupt" + (moved ? " (kept as " + Utf8(aside) + ")" : std::string()));
}

void Settings::SetPlacement(const WindowPlacement& placement) { placement_ = placement; }

// A password already known costs no write. A new one also saves the placement as it stands now.
void Settings::AddPassword(const QString& password) {
  if (password.isEmpty() || passwords_.contains(password)) return;
  passwords_ << password;
  Save();
}

bool Settings::Save() {
  // Says nothing here: Read has already reported why the file is off limits.
  if (!writable_ || !settings_) return false;
  // Without a known position, or with a scale below 1 in the next step, the values already in the
  // file stay.
  if (placement_.placed) {
    settings_->setValue(kPositionX, placement_.position.x());
    settings_->setValue(kPositionY, placement_.position.y());
  }
  if (placement_.scale >= 1) settings_->setValue(kScale, placement_.scale);
  settings_->setValue(kFullScreen, placement_.fullScreen ? QStringLiteral("true") : QStringLiteral("false"));
  settings_->setValue(kPasswords, passwords_);
  // QSettings writes to a new file and renames it over the old one.
  settings_->sync();
  // setValue only changes memory; a failed write shows in the status after sync().
  if (settings_->status() != QSettings::NoError) {
    err_ << "veskgame: cannot write " << Utf8(path_) << "\n";
    return false;
  }
  return true;
}

}  // namespace vesk
