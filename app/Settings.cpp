/*
 * Loads the player's window placement and told passwords from a shared INI file, and merges
 * changes back into it. Interpret judges the file as a whole: one senseless value refuses
 * everything, in the first read and in each later write alike. Read runs once, from the
 * constructor, and may set unkept_, after which Write fails at once with that reason. Otherwise
 * Write takes the lock, reads the file anew, merges the passwords and writes the result. said_
 * limits SayOnce to a single line on stderr, and toldPlayer_ does the same for the message to the
 * player.
 */
#include "app/Settings.h"

#include "app/ConfText.h"
#include "app/KeptFile.h"

namespace vesk {
namespace {

const QString kWindow = QStringLiteral("window");
const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");
const QString kScale = QStringLiteral("scale");
const QString kFullScreen = QStringLiteral("fullscreen");
const QString kPasswords = QStringLiteral("passwords");
const QString kTold = QStringLiteral("told");

// Larger scales than this fit no screen there is.
constexpr int kMostScale = 64;

std::string Utf8(const QString& text) { return text.toStdString(); }

std::optional<int> IntegerValue(const std::optional<ConfValue>& value) {
  bool ok = false;
  // A missing value leaves ok false, as does text that is no whole number or does not fit an int:
  // "12.5" gives nullopt, not 12.
  const int number = value ? value->ToString().toInt(&ok) : 0;
  if (!ok) return std::nullopt;
  return number;
}

struct Remembered {
  WindowPlacement placement;
  QStringList passwords;
};

// What the file says, when it makes sense.
std::optional<Remembered> Interpret(const ConfText& conf) {
  Remembered remembered;
  WindowPlacement& placement = remembered.placement;
  const bool hasX = conf.Contains(kWindow, kX), hasY = conf.Contains(kWindow, kY);
  const std::optional<int> x = IntegerValue(conf.Value(kWindow, kX));
  const std::optional<int> y = IntegerValue(conf.Value(kWindow, kY));
  // A position needs both halves: x=10 without y, or with y=abc, refuses the whole file. With
  // neither key the window simply counts as not placed.
  if (hasX != hasY || (hasX && (!x || !y))) return std::nullopt;
  if (hasX) {
    placement.placed = true;
    placement.position = QPoint(*x, *y);
  }
  if (conf.Contains(kWindow, kScale)) {
    const std::optional<int> scale = IntegerValue(conf.Value(kWindow, kScale));
    // Scales 1 to 64 pass; 0 or 65 refuses the file rather than being clamped.
    if (!scale || *scale < 1 || *scale > kMostScale) return std::nullopt;
    placement.scale = *scale;
  }
  if (const std::optional<ConfValue> full = conf.Value(kWindow, kFullScreen)) {
    const QString value = full->ToString();
    if (value != QLatin1String("true") && value != QLatin1String("false")) return std::nullopt;
    placement.fullScreen = value == QLatin1String("true");
  }
  if (const std::optional<ConfValue> told = conf.Value(kPasswords, kTold)) {
    remembered.passwords = told->ToStringList();
    // Text that yields no list is damage and refuses the file, while a value of kind Invalid
    // passes as having no passwords.
    if (told->kind != ConfValue::Kind::Invalid && remembered.passwords.isEmpty() && !told->ToString().isEmpty())
      return std::nullopt;
  }
  return remembered;
}

}  // namespace

std::optional<QString> Settings::DefaultPath() {
  const std::optional<QString> folder = XdgFolder("XDG_CONFIG_HOME", ".config");
  if (!folder) return std::nullopt;
  return *folder + QStringLiteral("/veskgame/veskgame.conf");
}

Settings::Settings(std::ostream& err, const std::optional<QString>& path) : err_(err), path_(path) { Read(); }

void Settings::Read() {
  if (!path_) {
    // Besides giving the reason, this keeps Write from reaching its dereference of path_, which is
    // empty here.
    unkept_ = "there is no folder to keep it in";
    said_ = true;
    return;
  }
  // Clears whatever was taken so far, known_ together with passwords_, since a password left in
  // known_ alone would be refused by AddPassword as a duplicate.
  const auto useDefaults = [this](const std::string& why) {
    placement_ = WindowPlacement();
    passwords_.clear();
    known_.clear();
    err_ << "veskgame: " << why << "; using the default settings\n";
  };
  // True when the file is taken as it is (or there is none); false when it
  // must be set aside.
  const auto take = [&](const KeptRead& got) {
    switch (got.kind) {
      case KeptRead::Kind::Missing:
        return true;
      case KeptRead::Kind::NotAFile:
      case KeptRead::Kind::Unreadable:
        // Left as it is: what cannot be read must not be overwritten either.
        unkept_ = got.why;
        said_ = true;
        useDefaults(got.why);
        return true;
      case KeptRead::Kind::TooLarge:
        return false;
      case KeptRead::Kind::Read:
        break;
    }
    bool sound = false;
    const std::optional<Remembered> remembered = Interpret(ConfText::Parse(got.bytes, sound));
    // The result of the parse is judged here as well as the values: bytes that parse unsoundly are
    // refused even if Interpret finds something in them.
    if (!sound || !remembered) return false;
    placement_ = remembered->placement;
    Learn(remembered->passwords);
    return true;
  };
  // One read at the start; the lock only when something is to be set aside.
  const KeptRead first = ReadKept(*path_);
  // Returning here leaves the ordinary start without a lock.
  if (take(first)) return;
  FolderLock lock(*path_);
  // Another game may have set aside or rewritten the file since the first read, so it is judged
  // again under the lock. Without the lock the first result stands and nothing is moved.
  const KeptRead last = lock.Held() ? ReadKept(*path_) : first;
  if (lock.Held() && take(last)) return;
  // take returns false for TooLarge and for bytes that make no sense, so whatever is not too large
  // is corrupt.
  const std::string problem = last.kind == KeptRead::Kind::TooLarge ? last.why : Utf8(*path_) + " is corrupt";
  std::string why = lock.Why();
  const std::optional<QString> aside =
      lock.Held() ? SetAside(*path_, *path_ + QStringLiteral(".corrupt"), why) : std::nullopt;
  // unkept_ stays empty on this path: with the bad file out of the way, later writes can make a
  // new one.
  if (aside) {
    useDefaults(problem + " (kept as " + Utf8(*aside) + ")");
    return;
  }
  unkept_ = problem + ", and cannot be set aside: " + why;
  said_ = true;
  useDefaults(*unkept_);
}

// Keeps passwords_ and known_ in step: the list holds the order, the set answers lookups. With [A]
// known, learning [B, A, B] gives [A, B].
void Settings::Learn(const QStringList& passwords) {
  for (const QString& password : passwords)
    if (!password.isEmpty() && !known_.contains(password)) {
      known_.insert(password);
      passwords_ << password;
    }
}

void Settings::SetPlacement(const WindowPlacement& placement) { placement_ = placement; }

void Settings::SayOnce(const std::string& why) {
  if (said_) return;
  said_ = true;
  err_ << "veskgame: " << why << "\n";
}

std::optional<std::string> Settings::AddPassword(const QString& password) {
  if (password.isEmpty() || known_.contains(password)) return std::nullopt;
  // Stored in memory before the write, so a failed write does not lose it: the next one that
  // succeeds carries it along.
  known_.insert(password);
  passwords_ << password;
  std::string why;
  if (Write(What::Passwords, why)) return std::nullopt;
  SayOnce(why);
  if (toldPlayer_) return std::nullopt;
  toldPlayer_ = true;
  return "The password \"" + Utf8(password) + "\" cannot be kept: " + why + ".";
}

bool Settings::Save() {
  std::string why;
  if (Write(What::Everything, why)) return true;
  SayOnce(why);
  return false;
}

bool Settings::Write(What what, std::string& why) {
  if (unkept_) {
    why = *unkept_;
    return false;
  }
  // Read again under the lock: another game may have written since.
  FolderLock lock(*path_);
  if (!lock.Held()) {
    why = lock.Why();
    return false;
  }
  const KeptRead got = ReadKept(*path_);
  ConfText conf;
  std::optional<std::string> spoilt;
  switch (got.kind) {
    case KeptRead::Kind::Missing:
      break;
    case KeptRead::Kind::NotAFile:
    case KeptRead::Kind::Unreadable:
      why = got.why;
      return false;
    case KeptRead::Kind::TooLarge:
      spoilt = got.why;
      break;
    case KeptRead::Kind::Read: {
      bool sound = false;
      conf = ConfText::Parse(got.bytes, sound);
      const std::optional<Remembered> remembered = sound ? Interpret(conf) : std::nullopt;
      if (remembered) {
        // The file's passwords first, in its order, then this game's own.
        const QStringList mine = passwords_;
        // Both are emptied so that Learn can rebuild the order. If the file has [A, C] and this
        // game [B, A], the result is [A, C, B].
        passwords_.clear();
        known_.clear();
        Learn(remembered->passwords);
        Learn(mine);
      } else {
        spoilt = Utf8(*path_) + " is corrupt";
        // Drops what was parsed from the corrupt file, so that none of it gets into the new one.
        conf = ConfText();
      }
      break;
    }
  }
  if (spoilt) {
    const std::optional<QString> aside = SetAside(*path_, *path_ + QStringLiteral(".corrupt"), why);
    if (!aside) {
      why = *spoilt + ", and cannot be set aside: " + why;
      return false;
    }
    err_ << "veskgame: " << *spoilt << " (kept as " << Utf8(*aside) << ")\n";
  }
  if (what == What::Everything) {
    // Keys that are not set here stay as the file had them, so a window without a known position
    // leaves the stored x and y alone. A password write skips this block and leaves the stored
    // placement untouched.
    if (placement_.placed) {
      conf.SetText(kWindow, kX, QString::number(placement_.position.x()));
      conf.SetText(kWindow, kY, QString::number(placement_.position.y()));
    }
    if (placement_.scale >= 1) conf.SetText(kWindow, kScale, QString::number(placement_.scale));
    conf.SetText(kWindow, kFullScreen, placement_.fullScreen ? QStringLiteral("true") : QStringLiteral("false"));
  }
  conf.SetList(kPasswords, kTold, passwords_);
  return WriteKept(*path_, conf.Text(), why);
}

std::vector<std::string> KeptPasswords::Passwords() const {
  std::vector<std::string> passwords;
  for (const QString& password : settings_.Passwords()) passwords.push_back(Utf8(password));
  return passwords;
}

}  // namespace vesk
