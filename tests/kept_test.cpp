// The files kept of a player (settings and passwords, the score table)
// under what other games and odd folders do to them: the settings text read
// and written as Qt's QSettings reads and writes it, games that change the
// files at once, files that are no files, too large or spoilt, folders that
// cannot be written, and where the files live by the XDG rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ConfText.h"
#include "app/KeptFile.h"
#include "app/Scores.h"
#include "app/Settings.h"

namespace vesk {
namespace {

// Makes the parent folders first, so a test can name a path in a folder that does not exist yet.
// The ASSERT inside returns from this helper alone: when the open fails the test is marked failed
// but its body runs on.
void WriteFile(const QString& path, const std::string& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Gives "(none)" for a file that cannot be opened, so a missing file is told apart from an empty
// one when contents are compared.
std::string ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(none)";
  return file.readAll().toStdString();
}

// Uses lstat, so a link answers for itself and not for what it leads to. Gives 0 when the path
// holds nothing, which no real entry has as its mode.
mode_t LinkMode(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

// A closing newline adds no empty line: "a\nb\n" gives two lines and an empty text gives none, so
// the size of the result is the count of messages printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// System is needed to list FIFOs and links that lead nowhere, Hidden to list dot files. Sorting by
// name lets two listings of one folder be compared directly.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// ---- The settings text --------------------------------------------------------------

TEST(ConfText, ReadsEveryTextAsQSettingsDoes) {
  // No expected results stand beside these texts, since QSettings itself gives them in the loop
  // below. A new case needs only its text. They are C strings, so none can hold a real NUL byte;
  // the \\0 in one of them is a backslash and a zero.
  const char* const texts[] = {
      "[passwords]\ntold=@Invalid()\n\n[window]\nfullscreen=false\nscale=2\nx=120\ny=90\n",
      "[passwords]\ntold=\"with, a comma\", q\\\"uo\\\\te, \" lead\", @@at, \xc3\xbcn\xc3\xaf, tab\\there, \"x=y\", "
      "\"semi;c\", a1\n",
      "[window\nscale=2\n",
      "garbage\n[window]\nx=1\ny=2\n",
      "; c\n# d\n[window]\n x = 5 \ny=6\n",
      "[window]\nx=1\nx=2\ny=3\n",
      "",
      "[passwords]\ntold=\n",
      "[passwords]\ntold=a,\n",
      "[passwords]\ntold=  a ,b \n",
      "[passwords]\ntold=\"a\n",
      "[passwords]\ntold=a\\\n,b\n",
      "[window]\r\nx=1\r\ny=2\r\n",
      "[window]\nx=@Invalid()\n",
      "[passwords]\ntold=@String(x,y)\n",
      "\xef\xbb\xbf[window]\nx=1\n",
      "[passwords]\ntold=a\"b\"c, \"d\"e\n",
      "[passwords]\ntold=\\x41\\u00e9z\\q\\101\\0\n",
      "[Passwords]\ntold=a\n",
      "[passwords]\ntold=@@x,@y\n",
      "k=1\n[General]\nj=2\n[window]\nx=2\ny=3\n",
      "[window]];c\nx=1\n",
      "[passwords]\ntold=a;b\n",
      "[passwords]\ntold=\"multi\nline\", b\n",
      "[window]\nx=\"7\"\ny= 8 ;note\nscale=\\x32\n",
      "[window]\nscale=@Rect(1 2 3 4)\nfullscreen=true, false\n",
      "[passwords]\ntold=@String(one)\n",
  };
  // Each key is looked for in every text, so a key that must be absent is tested as well.
  // "passwords" and "Passwords" are both asked for to hold the two parsers to the same treatment
  // of case, and an empty section asks for keys that QSettings reaches without a group.
  const struct {
    const char* section;
    const char* key;
  } keys[] = {{"window", "x"},       {"window", "y"},       {"window", "scale"}, {"window", "fullscreen"},
              {"passwords", "told"}, {"Passwords", "told"}, {"", "k"},           {"", "j"}};
  QTemporaryDir folder;
  int number = 0;
  for (const char* text : texts) {
    // A new name each time: QSettings keeps what it read of a file.
    const QString path = folder.filePath(QStringLiteral("case%1.conf").arg(++number));
    // QSettings can only read from a file, while ConfText takes the same bytes straight from
    // memory.
    WriteFile(path, text);
    QSettings qt(path, QSettings::IniFormat);
    bool sound = false;
    const ConfText conf = ConfText::Parse(text, sound);
    // Parse reports through sound whether the text was well formed. It must agree with the status
    // of QSettings even for texts from which some keys can still be read.
    EXPECT_EQ(sound, qt.status() == QSettings::NoError) << text;
    for (const auto& key : keys) {
      const QString section = QString::fromLatin1(key.section), name = QString::fromLatin1(key.key);
      // "window" and "x" become "window/x"; an empty section leaves the bare name, such as "k".
      const QString qtKey = section.isEmpty() ? name : section + QLatin1Char('/') + name;
      // Must be an ASSERT: the loop goes on to dereference conf.Value, which would be empty if
      // QSettings had the key and ConfText did not.
      ASSERT_EQ(conf.Contains(section, name), qt.contains(qtKey)) << text << " " << qtKey.toStdString();
      if (!qt.contains(qtKey)) continue;
      const QVariant expected = qt.value(qtKey);
      const ConfValue value = *conf.Value(section, name);
      // A key can be present and still hold no valid value, so presence and kind are compared
      // separately.
      EXPECT_EQ(value.kind != ConfValue::Kind::Invalid, expected.isValid()) << text << " " << qtKey.toStdString();
      // Each value is read both as a string and as a list, because the same key may hold one item
      // or several. QVariant turns a list into a string only when it has exactly one item, and
      // ToString has to follow that.
      EXPECT_EQ(value.ToString(), expected.toString()) << text << " " << qtKey.toStdString();
      EXPECT_EQ(value.ToStringList(), expected.toStringList()) << text << " " << qtKey.toStdString();
    }
  }
}

TEST(ConfText, WritesWhatQSettingsWrites) {
  // The lists go from empty, through plain words, to strings that need quotes or escapes. In the
  // last one a NUL stands before "1a" and \x01 before "f": characters that could be taken for
  // further digits of the escape, so the writer has to keep them apart from it.
  const QStringList lists[] = {
      {},
      {QStringLiteral("NearlyHadIt")},
      {QStringLiteral("letmeintwo2GO"), QStringLiteral("DancingUnderSky"), QStringLiteral("with, a comma")},
      {QStringLiteral(" lead"), QStringLiteral("trail "), QStringLiteral("@at"), QStringLiteral("q\"uo\\te"),
       QStringLiteral("x=y;z"), QString::fromUtf8("\xc3\xbcn\xc3\xaf \xf0\x9f\x90\xa7"), QStringLiteral("tab\there"),
       QString(QChar(0)) + QStringLiteral("1a"), QStringLiteral("\x01") + QStringLiteral("f"), QString()},
  };
  QTemporaryDir folder;
  int number = 0;
  for (const QStringList& told : lists) {
    const QString path = folder.filePath(QStringLiteral("case%1.conf").arg(++number));
    {
      QSettings qt(path, QSettings::IniFormat);
      qt.setValue(QStringLiteral("window/x"), -40);
      qt.setValue(QStringLiteral("window/y"), 90);
      qt.setValue(QStringLiteral("window/scale"), 3);
      qt.setValue(QStringLiteral("window/fullscreen"), QStringLiteral("true"));
      qt.setValue(QStringLiteral("passwords/told"), told);
      // Puts the file on disk before it is compared below.
      qt.sync();
    }
    ConfText conf;
    // The keys are set in another order than on the QSettings side, y before x and fullscreen
    // before scale. The texts can only be equal if Text() does not depend on the order of the
    // calls.
    conf.SetText(QStringLiteral("window"), QStringLiteral("y"), QStringLiteral("90"));
    conf.SetText(QStringLiteral("window"), QStringLiteral("x"), QStringLiteral("-40"));
    conf.SetText(QStringLiteral("window"), QStringLiteral("fullscreen"), QStringLiteral("true"));
    conf.SetText(QStringLiteral("window"), QStringLiteral("scale"), QStringLiteral("3"));
    conf.SetList(QStringLiteral("passwords"), QStringLiteral("told"), told);
    const std::string text = conf.Text();
    // Compares byte for byte, so spacing, quoting, the order of keys and blank lines all count.
    EXPECT_EQ(text, ReadFile(path));
    bool sound = false;
    // Reads the text back as well, since matching QSettings on the way out does not show that
    // Parse undoes what Text() wrote.
    const std::optional<ConfValue> back =
        ConfText::Parse(text, sound).Value(QStringLiteral("passwords"), QStringLiteral("told"));
    ASSERT_TRUE(sound && back);
    // One empty string reads as nothing, as it does for QSettings.
    if (told != QStringList{QString()}) {
      EXPECT_EQ(back->ToStringList(), told) << text;
    }
  }
}

// ---- Where the files live -------------------------------------------------------------

class Environment {
 public:
  // Copies each value into a string, because the pointer from getenv may not survive a later
  // setenv. A variable that was not set is held as nullopt, apart from one set to an empty string.
  explicit Environment(std::vector<const char*> names) {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      kept_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
  }
  // Runs however the test ends, also after a failed ASSERT, so later tests in the same process see
  // the old environment. A nullopt becomes nullptr and the variable is unset again.
  ~Environment() {
    for (const auto& [name, value] : kept_) Set(name, value ? value->c_str() : nullptr);
  }
  // nullptr removes the variable while "" sets it to an empty value. The path cases need both.
  static void Set(const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }

 private:
  // Holds the names as bare pointers, so they must outlive the object; string literals do.
  std::vector<std::pair<const char*, std::optional<std::string>>> kept_;
};

TEST(KeptFiles, PathsFollowTheXdgRules) {
  // Must name every variable that the loop sets, as one left out would keep its last test value
  // after this test.
  Environment environment({"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
  // A nullptr among the inputs means unset, among the expected paths that there is none. A
  // relative or empty XDG value counts as unset: "/h" with "rel/c" falls back to /h/.config. A
  // relative or empty HOME is no home, but an absolute XDG path still serves its own file: with
  // HOME "" and data "/d" the scores are kept and only the settings are not.
  const struct {
    const char *home, *config, *data;
    const char *settings, *scores;
    const char* line;
  } cases[] = {
      {"/h", nullptr, nullptr, "/h/.config/veskgame/veskgame.conf", "/h/.local/share/veskgame/scores", ""},
      {"/h/", "/c", "/d", "/c/veskgame/veskgame.conf", "/d/veskgame/scores", ""},
      {"/h", "rel/c", "./d", "/h/.config/veskgame/veskgame.conf", "/h/.local/share/veskgame/scores", ""},
      {"/h", "", "", "/h/.config/veskgame/veskgame.conf", "/h/.local/share/veskgame/scores", ""},
      {nullptr, nullptr, nullptr, nullptr, nullptr,
       "veskgame: no home folder (HOME) and no XDG_CONFIG_HOME or XDG_DATA_HOME that is an absolute path; nothing "
       "is kept\n"},
      {"home", "c", "d", nullptr, nullptr,
       "veskgame: no home folder (HOME) and no XDG_CONFIG_HOME or XDG_DATA_HOME that is an absolute path; nothing "
       "is kept\n"},
      {nullptr, "/c", nullptr, "/c/veskgame/veskgame.conf", nullptr,
       "veskgame: no home folder (HOME) and no XDG_DATA_HOME that is an absolute path; the scores are not kept\n"},
      {"", nullptr, "/d", nullptr, "/d/veskgame/scores",
       "veskgame: no home folder (HOME) and no XDG_CONFIG_HOME that is an absolute path; the settings and passwords "
       "are not kept\n"},
  };
  for (const auto& c : cases) {
    Environment::Set("HOME", c.home);
    Environment::Set("XDG_CONFIG_HOME", c.config);
    Environment::Set("XDG_DATA_HOME", c.data);
    const std::optional<QString> settings = Settings::DefaultPath(), scores = ScoreTable::DefaultPath();
    const std::string what = std::string(c.home ? c.home : "(no HOME)");
    // An absent path is compared as an empty string, so this check alone cannot tell the two
    // apart. The line printed below, built from has_value(), does.
    EXPECT_EQ(settings.value_or(QString()).toStdString(), c.settings ? c.settings : "") << what;
    EXPECT_EQ(scores.value_or(QString()).toStdString(), c.scores ? c.scores : "") << what;
    std::ostringstream err;
    SayWhatIsNotKept(err, settings.has_value(), scores.has_value());
    EXPECT_EQ(err.str(), c.line) << what;
  }
}

TEST(KeptFiles, WithNoFolderNothingIsKeptAndThePlayerIsToldOnce) {
  std::ostringstream err;
  Settings settings(err, std::nullopt);
  EXPECT_EQ(settings.AddPassword(QStringLiteral("NearlyHadIt")),
            "The password \"NearlyHadIt\" cannot be kept: there is no folder to keep it in.");
  // The reason is returned for the first password only; nullopt here means there is nothing more
  // to tell, not that the password was kept.
  EXPECT_EQ(settings.AddPassword(QStringLiteral("LastBattleNow")), std::nullopt);
  // Passwords that cannot be kept still count for the running game, in the order they were told.
  EXPECT_EQ(settings.Passwords(), (QStringList{QStringLiteral("NearlyHadIt"), QStringLiteral("LastBattleNow")}));
  EXPECT_FALSE(settings.Save());
  ScoreTable table = ScoreTable::Load(err, std::nullopt);
  // The table has its own memory of having told the player, so it speaks once although the
  // settings already have.
  EXPECT_EQ(table.Keep({12, "Level 1", "2027-01-04"}, err),
            "Your score of 12 cannot be kept: there is no folder to keep it in.");
  EXPECT_EQ(table.Keep({13, "Level 1", "2027-01-04"}, err), std::nullopt);
  // The one line of SayWhatIsNotKept has said it.
  EXPECT_EQ(err.str(), "");
}

// ---- Odd files --------------------------------------------------------------------------

struct OddFile {
  // Names the case in failure messages only.
  const char* what;
  const char* kind;  // as the line names it
  // Puts the odd thing at path and says whether that worked. The folder is for anything that has
  // to lie beside it.
  std::function<bool(const QString& path, const QString& folder)> make;
};

// A plain open and read would hang on most of these: a FIFO waits for a writer and /dev/zero never
// ends. A link is named for what it leads to, so a link to /dev/zero is expected as "a character
// device".
std::vector<OddFile> OddFiles() {
  return {
      {"a FIFO", "a FIFO",
       [](const QString& path, const QString&) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }},
      {"a link to /dev/zero", "a character device",
       [](const QString& path, const QString&) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
      {"a link to a FIFO", "a FIFO",
       [](const QString& path, const QString& folder) {
         // Lies inside the temporary folder, so it is removed with it and is already in the
         // listing the test takes beforehand.
         const QString fifo = folder + QStringLiteral("/elsewhere.fifo");
         return ::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0 && QFile::link(fifo, path);
       }},
      {"a folder", "a folder", [](const QString& path, const QString&) { return QDir().mkpath(path); }},
  };
}

TEST(KeptFiles, WhatIsNoFileIsNamedLeftAloneAndGivesTheDefaults) {
  for (const OddFile& odd : OddFiles()) {
    for (const bool scores : {false, true}) {
      QTemporaryDir folder;
      const QString path = folder.filePath(scores ? QStringLiteral("scores") : QStringLiteral("veskgame.conf"));
      ASSERT_TRUE(odd.make(path, folder.path())) << odd.what;
      const mode_t before = LinkMode(path);
      // Taken after the odd thing is made, so any extra name found later, such as a lock or a copy
      // set aside, comes from the code under test.
      const QStringList present = Entries(folder.path());
      const std::string named = path.toStdString() + " is " + odd.kind + ", not a file";
      std::ostringstream err;
      // told takes the answer to the first attempt, which must give the reason, and again the
      // answer to the second, which must be silent.
      std::optional<std::string> told, again;
      if (scores) {
        ScoreTable table = ScoreTable::Load(err, path);
        EXPECT_TRUE(table.Entries().empty());
        told = table.Keep({5, "Start", "2027-01-04"}, err);
        again = table.Keep({6, "Start", "2027-01-04"}, err);
        // Checked after both attempts, so the line printed while loading has to be the only one.
        EXPECT_EQ(err.str(), "veskgame: " + named + "; the scores are not kept\n") << odd.what;
        EXPECT_EQ(told, "Your score of 5 cannot be kept: " + named + ".") << odd.what;
      } else {
        Settings settings(err, path);
        EXPECT_FALSE(settings.Placement().placed);
        told = settings.AddPassword(QStringLiteral("NearlyHadIt"));
        again = settings.AddPassword(QStringLiteral("LastBattleNow"));
        EXPECT_FALSE(settings.Save());
        EXPECT_EQ(err.str(), "veskgame: " + named + "; using the default settings\n") << odd.what;
        EXPECT_EQ(told, "The password \"NearlyHadIt\" cannot be kept: " + named + ".") << odd.what;
      }
      EXPECT_EQ(again, std::nullopt) << odd.what;
      // Nothing written over it, nothing set aside, no lock taken beside it.
      EXPECT_EQ(LinkMode(path), before) << odd.what;
      EXPECT_EQ(Entries(folder.path()), present) << odd.what;
    }
  }
}

TEST(KeptFiles, FilesLargerThanOneMebibyteAreSetAsideUnread) {
  for (const bool scores : {false, true}) {
    QTemporaryDir folder;
    const QString path = folder.filePath(scores ? QStringLiteral("scores") : QStringLiteral("veskgame.conf"));
    // Starts as a well-formed file and goes over the limit by just the length of that start, 18
    // bytes for the scores and 19 for the settings. Size is thus the ground for refusing it.
    const std::string large =
        (scores ? "veskgame scores 1\n" : "[passwords]\ntold=a\n") + std::string(kMostKeptBytes, '\n');
    WriteFile(path, large);
    std::ostringstream err;
    if (scores) {
      EXPECT_TRUE(ScoreTable::Load(err, path).Entries().empty());
    } else {
      EXPECT_TRUE(Settings(err, path).Passwords().isEmpty());
    }
    const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("*.corrupt*")});
    // Must be an ASSERT, since aside[0] is used from here on.
    ASSERT_EQ(aside.size(), 1) << err.str();
    // The copy must hold the whole file, not just the part within the limit.
    EXPECT_EQ(ReadFile(folder.filePath(aside[0])), large);
    EXPECT_FALSE(QFile::exists(path));
    const std::string kept = folder.filePath(aside[0]).toStdString();
    EXPECT_EQ(err.str(), scores ? "veskgame: " + path.toStdString() + " is larger than 1 MiB; kept as " + kept + "\n"
                                : "veskgame: " + path.toStdString() + " is larger than 1 MiB (kept as " + kept +
                                      "); using the default settings\n");
  }
}

TEST(KeptFiles, CopiesSetAsideNeverReplaceOneAnother) {
  for (const bool scores : {false, true}) {
    QTemporaryDir folder;
    const QString path = folder.filePath(scores ? QStringLiteral("scores") : QStringLiteral("veskgame.conf"));
    // Each text is spoilt for both readers. None begins with the header line of a score table; for
    // the settings the first has an unclosed section and the others have words where numbers
    // belong.
    const std::string spoilt[] = {"[window\nfirst\n", "[window]\nscale=second\n", "[window]\nx=third\n"};
    for (const std::string& text : spoilt) {
      // Each round has to write the file anew, as the round before moved it away. The copies from
      // earlier rounds stay in the folder.
      WriteFile(path, text);
      std::ostringstream err;
      if (scores)
        ScoreTable::Load(err, path);
      else
        Settings(err, path);
      EXPECT_EQ(Lines(err.str()).size(), 1u) << err.str();
    }
    // The test does not rely on how the copies are named: it collects their contents and sorts
    // them. Had one copy replaced another, fewer than three would be found.
    std::vector<std::string> kept;
    for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("*.corrupt*")}))
      kept.push_back(ReadFile(folder.filePath(name)));
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected(std::begin(spoilt), std::end(spoilt));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
  }
}

// ---- Games at once ----------------------------------------------------------------------

TEST(KeptFiles, GamesRunningAtOnceKeepEveryPasswordAndEveryRow) {
  QTemporaryDir folder;
  // Neither this folder nor its parent exists yet, so the first password kept also has to create
  // them.
  const QString conf = folder.filePath(QStringLiteral("config/veskgame/veskgame.conf"));
  std::ostringstream err;
  // Both start before either has told a password.
  Settings first(err, conf), second(err, conf);
  EXPECT_EQ(first.AddPassword(QStringLiteral("NearlyHadIt")), std::nullopt);
  // The second game read its settings before the first wrote, so it must take up what the file
  // holds now. Writing only its own list would lose "NearlyHadIt".
  EXPECT_EQ(second.AddPassword(QStringLiteral("LastBattleNow")), std::nullopt);
  WindowPlacement placed;
  placed.placed = true;
  placed.position = QPoint(120, 90);
  placed.scale = 2;
  first.SetPlacement(placed);
  ASSERT_TRUE(first.Save());
  // Saving without a placement of its own must leave the window keys of the first game in the
  // file, which the third game checks below.
  ASSERT_TRUE(second.Save());  // the second game's window was never placed
  const QStringList both{QStringLiteral("NearlyHadIt"), QStringLiteral("LastBattleNow")};
  // The second game now also knows the password told in the first, placed before its own as in the
  // file.
  EXPECT_EQ(second.Passwords(), both);
  Settings third(err, conf);
  EXPECT_EQ(third.Passwords(), both);
  EXPECT_EQ(third.Placement().position, QPoint(120, 90));
  EXPECT_FALSE(third.Placement().fullScreen);
  // What an earlier game, reading it with QSettings, would find.
  QSettings qt(conf, QSettings::IniFormat);
  EXPECT_EQ(qt.value(QStringLiteral("passwords/told")).toStringList(), both);
  EXPECT_EQ(qt.value(QStringLiteral("window/scale")).toString(), QStringLiteral("2"));

  const QString scores = folder.filePath(QStringLiteral("data/veskgame/scores"));
  std::vector<ScoreTable> games;
  // All three tables are loaded while there is no file, so each starts empty and must merge with
  // the rows on disk when it keeps its own.
  for (int i = 0; i < 3; ++i) games.push_back(ScoreTable::Load(err, scores));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(games[i].Keep({100 + i, "Level 5", "2027-01-04"}, err), std::nullopt);
  // Best score first, the reverse of the order in which the rows were kept.
  const std::vector<ScoreEntry> all{
      {102, "Level 5", "2027-01-04"}, {101, "Level 5", "2027-01-04"}, {100, "Level 5", "2027-01-04"}};
  // Only the last game to keep a row is asked, as it alone wrote after all the others.
  EXPECT_EQ(games[2].Entries(), all);
  EXPECT_EQ(ScoreTable::Load(err, scores).Entries(), all);
  EXPECT_EQ(err.str(), "");
}

TEST(KeptFiles, ALinkToAFileIsReadAndWrittenThrough) {
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("elsewhere/kept.conf"));
  const QString path = folder.filePath(QStringLiteral("veskgame/veskgame.conf"));
  WriteFile(target, "[passwords]\ntold=NearlyHadIt\n");
  // QFile::link does not create the folder the link is to stand in.
  QDir().mkpath(folder.filePath(QStringLiteral("veskgame")));
  ASSERT_TRUE(QFile::link(target, path));
  std::ostringstream err;
  Settings settings(err, path);
  EXPECT_EQ(settings.Passwords(), QStringList{QStringLiteral("NearlyHadIt")});
  EXPECT_EQ(settings.AddPassword(QStringLiteral("LastBattleNow")), std::nullopt);
  // Replacing the path itself with a new file would turn the link into a plain file and leave the
  // target as it was. This check and the next one catch the two halves of that.
  EXPECT_TRUE(S_ISLNK(LinkMode(path)));
  EXPECT_EQ(ReadFile(target), "[passwords]\ntold=NearlyHadIt, LastBattleNow\n");
  EXPECT_EQ(err.str(), "");
}

TEST(KeptFiles, ThePasswordsOfALongListAreTakenOnceEach) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("veskgame.conf"));
  std::string told = "[passwords]\ntold=";
  // The names run from p0 to p59999 and then again from p0 to p39999, since i = 60000 gives p0
  // once more. The text comes to about 778,000 bytes, below the limit of one MiB; a much longer
  // list would be set aside unread.
  for (int i = 0; i < 100000; ++i) told += "p" + std::to_string(i % 60000) + (i + 1 < 100000 ? ", " : "\n");
  WriteFile(path, told);
  std::ostringstream err;
  Settings settings(err, path);
  // 60000 names remain of 100000. With the first and last checked below, this shows that a repeat
  // is dropped and the first place of a name is kept.
  ASSERT_EQ(settings.Passwords().size(), 60000);
  EXPECT_EQ(settings.Passwords().front(), QStringLiteral("p0"));
  EXPECT_EQ(settings.Passwords().back(), QStringLiteral("p59999"));
  EXPECT_EQ(err.str(), "");
}

// ---- What cannot be written -------------------------------------------------------------

TEST(KeptFiles, WhatCannotBeWrittenIsToldOnceAndNothingIsLost) {
  struct Spoiler {
    const char* what;
    std::function<void(const QString& folder)> spoil;
    const char* why;  // the end of the reason, after the folder
  };
  // A folder in the place of the lock file cannot be opened for writing, which fails for root too,
  // so at least one case runs under any user.
  std::vector<Spoiler> spoilers = {
      {"the lock a folder", [](const QString& folder) { QDir().mkpath(folder + QStringLiteral("/veskgame.lock")); },
       "/veskgame.lock: Is a directory"},
  };
  // Permissions bind everyone but root.
  if (::geteuid() != 0)
    spoilers.push_back({"a folder read only",
                        [](const QString& folder) { ::chmod(QFile::encodeName(folder).constData(), 0555); },
                        "/veskgame.lock: Permission denied"});
  for (const Spoiler& spoiler : spoilers) {
    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("veskgame"));
    const QString conf = folder + QStringLiteral("/veskgame.conf"), scores = folder + QStringLiteral("/scores");
    WriteFile(conf, "[passwords]\ntold=NearlyHadIt\n");
    WriteFile(scores, "veskgame scores 1\n7\tLevel 1\t2027-01-03\n");
    // Has to come after both files are written, because a read-only folder would refuse them.
    spoiler.spoil(folder);
    // The same reason is expected for the settings and the scores, as both files lie in one folder
    // and share its lock. In the first case it ends in "/veskgame.lock: Is a directory".
    const std::string why = "cannot lock " + folder.toStdString() + spoiler.why;
    std::ostringstream err;
    Settings settings(err, conf);
    EXPECT_EQ(settings.AddPassword(QStringLiteral("LastBattleNow")),
              "The password \"LastBattleNow\" cannot be kept: " + why + ".")
        << spoiler.what;
    EXPECT_EQ(settings.AddPassword(QStringLiteral("DancingUnderSky")), std::nullopt) << spoiler.what;
    EXPECT_FALSE(settings.Save()) << spoiler.what;
    // Loading must work without the lock, since only writing is barred here; the failure shows
    // first when a score is to be kept.
    ScoreTable table = ScoreTable::Load(err, scores);
    EXPECT_EQ(table.Keep({9, "Level 2", "2027-01-04"}, err), "Your score of 9 cannot be kept: " + why + ".")
        << spoiler.what;
    EXPECT_EQ(table.Keep({10, "Level 2", "2027-01-04"}, err), std::nullopt) << spoiler.what;
    // One line from the settings and one from the table: each reports the failure once, however
    // many attempts follow.
    EXPECT_EQ(Lines(err.str()), (std::vector<std::string>{"veskgame: " + why, "veskgame: " + why})) << spoiler.what;
    EXPECT_EQ(ReadFile(conf), "[passwords]\ntold=NearlyHadIt\n") << spoiler.what;
    EXPECT_EQ(ReadFile(scores), "veskgame scores 1\n7\tLevel 1\t2027-01-03\n") << spoiler.what;
    ::chmod(QFile::encodeName(folder).constData(), 0755);
  }
}

TEST(KeptFiles, AnUnreadableTableIsLeftAloneAndSaidSoTruly) {
  // Root can read a file whatever its mode, so the failure could not be brought about.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  QTemporaryDir folder;
  const QString scores = folder.filePath(QStringLiteral("scores"));
  WriteFile(scores, "veskgame scores 1\n7\tLevel 1\t2027-01-03\n");
  ::chmod(QFile::encodeName(scores).constData(), 0);
  std::ostringstream err;
  // A table that cannot be read is not treated as a spoilt one: it is neither set aside nor
  // started afresh, as its rows may be sound.
  ScoreTable table = ScoreTable::Load(err, scores);
  const std::string why = "cannot read " + scores.toStdString() + ": Permission denied";
  EXPECT_EQ(err.str(), "veskgame: " + why + "; the scores are not kept\n");
  // The player still gets the reason at the first score, although loading has already printed it;
  // the check below shows that no second line is printed.
  EXPECT_EQ(table.Keep({9, "Level 2", "2027-01-04"}, err), "Your score of 9 cannot be kept: " + why + ".");
  EXPECT_EQ(Lines(err.str()).size(), 1u);
  ::chmod(QFile::encodeName(scores).constData(), 0644);
  // Can only be read once the mode is restored, and shows that the refused score changed nothing
  // in the file.
  EXPECT_EQ(ReadFile(scores), "veskgame scores 1\n7\tLevel 1\t2027-01-03\n");
}

}  // namespace
}  // namespace vesk
