// vesk-soak [--steps N] [--seed N]: random play over every level until the
// heroes have taken N steps, checking the window after every command.
//
// Each session starts a fresh window, enters one level as a player would
// (a menu label, a password, a trigger), then gives random keys, waits,
// clicks and activation changes, and answers every box with a random
// answer of some class: empty, 10,000 characters, non-ASCII, beyond 32 bits,
// signed, blank, or a sensible one. After every command:
//   - every field of the window that names an object names a live one of
//     the window's components, and so does every entry of a hero's
//     touched-object list;
//   - every control lies on exactly one parent, in that parent's list once;
//   - the hero's status bar shows the hero's statistics.
// A failed check prints the seed, the session, the command and what is
// wrong, and exits 1. Steps are counted where the game takes them: each
// direct step, and each poll of the key state that finds a movement key down.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/Unit1.h"
#include "levels/Resources.h"
#include "platform/Services.h"
#include "platform/headless/Headless.h"

namespace vesk {
namespace {

const std::vector<std::pair<std::string, int>> kKeys{{"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Up", VK_UP},
                                                     {"Down", VK_DOWN}, {"A", VK_A},         {"D", VK_D},
                                                     {"W", VK_W},       {"S", VK_S}};

// The hero a movement key steps: 1 for the arrows, 2 for A D W S, else 0.
int HeroOfKey(int key) {
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) return 1;
  if (key == VK_A || key == VK_D || key == VK_W || key == VK_S) return 2;
  return 0;
}

struct Counts {
  std::uint64_t steps = 0;
  std::uint64_t commands = 0;
  std::uint64_t sessions = 0;
  std::uint64_t boxes = 0;
  std::uint64_t errors = 0;  // exceptions the game let out (shown, play goes on)
  std::uint64_t closed = 0;  // sessions that ended with the window closed
  std::map<std::string, std::uint64_t> answers;
};

class Session final : public IDialogs, public IKeyboard {
 public:
  Session(std::mt19937_64& random, Counts& counts, std::int64_t seed) : random_(random), counts_(counts) {
    platform_.SetSeed(seed);
    platform_.Print = [](const std::string&) {};
    platform_.FetchAnswer = [this] { return Answer(); };
    platform_.Install();
    // Boxes and key polls pass through the session first, then the platform.
    Services().Install(this, this, &platform_, &platform_, &platform_);
    std::optional<LoadError> error;
    form_ = TForm1::Create(Resources::Embedded(), error);
    if (!form_) throw std::runtime_error("the description does not load: " + error->ToString());
    platform_.Attach(*form_);
    before_ = StatusTexts();
    for (int i = 0; i < form_->ComponentCount(); ++i)
      if (form_->Components(i)->ClassNameIs("TLabel")) labels_.push_back(form_->Components(i)->Name());
  }

  ~Session() override {
    platform_.Detach();
    form_.reset();
    DeletionScope::ReleasePending();
  }

  bool Closed() const { return closed_; }
  const std::string& LastCommand() const { return command_; }

  void EnterLevel(int level) {
    switch (level) {
      case 0:
        break;  // the start menu itself
      case 1:
        Click("BeginnerLabel");
        break;
      case 2:
        Click("SinglePlayerLabel");
        break;
      case 3:
      case 4:
      case 5:
      case 6: {
        static const char* const passwords[] = {"letmeintwo2GO", "DancingUnderSky", "NearlyHadIt", "NearlyHadIt"};
        forced_ = passwords[level - 3];
        Click("PasswordLabel");
        forced_.reset();
        if (level == 6)
          Run("fire VeskTrigger26", [&] {
            if (auto* trigger = dynamic_cast<TVeskTrigger*>(form_->FindComponent("VeskTrigger26"))) trigger->Trigger();
          });
        break;
      }
    }
  }

  void RandomCommand() {
    const int pick = Below(100);
    if (pick < 30) {
      const auto& [name, code] = RandomKey();
      Run("tap " + name, [&] { platform_.Tap(code); });
      Wait(Below(4) * 91 + Below(91));
    } else if (pick < 45) {
      const auto& [name, code] = RandomKey();
      Run("hold " + name, [&] { platform_.Hold(code); });
      Wait(91 * (1 + Below(12)));
      Run("release " + name, [&] { platform_.Release(code); });
    } else if (pick < 60) {
      const auto& [name, code] = RandomKey();
      Run("key " + name, [&] {
        auto key = static_cast<std::uint16_t>(code);
        if (HasHero(HeroOfKey(code))) ++counts_.steps;
        form_->OnKeyDown(form_.get(), key, 0);
      });
    } else if (pick < 72) {
      static const char* const directions[] = {"Left", "Right", "Up", "Down"};
      const int d = Below(4);
      const bool second = Below(5) == 0;
      Run(std::string(second ? "step2 " : "step ") + directions[d], [&] {
        TVesk* hero = second ? form_->Vesk2.get() : form_->Vesk.get();
        if (!hero) return;
        ++counts_.steps;
        switch (d) {
          case 0:
            hero->MoveLeft();
            break;
          case 1:
            hero->MoveRight();
            break;
          case 2:
            hero->MoveUp();
            break;
          default:
            hero->MoveDown();
            break;
        }
      });
    } else if (pick < 85) {
      Wait(Below(10) == 0 ? Below(120000) : Below(2000));
    } else if (pick < 93) {
      Click(labels_[static_cast<std::size_t>(Below(static_cast<int>(labels_.size())))]);
    } else if (pick < 97) {
      Run("deactivate", [&] { Activation(false); });
      Wait(Below(3000));
      Run("activate", [&] { Activation(true); });
    } else {
      Run("release all", [&] { platform_.ReleaseAll(); });
    }
  }

  // Every check of the window; an empty text when all hold.
  std::string Check() const {
    if (closed_) return "";
    std::vector<const TComponent*> components;
    components.reserve(static_cast<std::size_t>(form_->ComponentCount()));
    for (int i = 0; i < form_->ComponentCount(); ++i) components.push_back(form_->Components(i));
    std::sort(components.begin(), components.end());
    const auto isLive = [&](const TComponent* object) {
      return std::binary_search(components.begin(), components.end(), object);
    };

    const auto field = [&](const TComponent* object, const char* name) -> std::string {
      if (!object) return "";
      if (!isLive(object)) return std::string("the field ") + name + " names an object the window no longer owns";
      if (object->Name() != name) return std::string("the field ") + name + " names " + object->Name();
      return "";
    };
#define VESK_FIELD(Class, Name) \
  if (std::string problem = field(form_->Name.get(), #Name); !problem.empty()) return problem;
#include "game/Fields.inc"
#undef VESK_FIELD

    for (const TVesk* hero : {form_->Vesk.get(), form_->Vesk2.get()}) {
      if (!hero || !hero->SceneObjects) continue;
      for (int i = 0; i < hero->SceneObjects->Count(); ++i) {
        const TObject* object = hero->SceneObjects->Objects(i);
        const auto* component = dynamic_cast<const TComponent*>(object);
        if (object && (!component || !isLive(component)))
          return hero->Name() + "'s touched list holds an object the window no longer owns (" +
                 hero->SceneObjects->Strings(i) + ")";
      }
    }

    // Each control once, on the parent it names.
    std::unordered_map<const TControl*, const TWinControl*> placed;
    placed.reserve(components.size());
    std::vector<const TWinControl*> containers{form_.get()};
    while (!containers.empty()) {
      const TWinControl* container = containers.back();
      containers.pop_back();
      for (int i = 0; i < container->ControlCount(); ++i) {
        const TControl* control = container->Controls(i);
        if (!isLive(control)) return container->Name() + " lists a control the window no longer owns";
        if (control->Parent() != container)
          return control->Name() + " lies on " + container->Name() + " but names another parent";
        if (const auto [at, added] = placed.emplace(control, container); !added)
          return control->Name() + " lies on both " + at->second->Name() + " and " + container->Name();
        if (const auto* inner = dynamic_cast<const TWinControl*>(control)) containers.push_back(inner);
      }
    }
    for (const TComponent* component : components)
      if (const auto* control = dynamic_cast<const TControl*>(component);
          control && control->Parent() && !placed.count(control))
        return control->Name() + " names " + control->Parent()->Name() + " as parent but is not in its list";

    // The game refreshes the status bar at its own moments (a key, a move,
    // a touch, a fight), so it may lag behind the statistics in between;
    // but a command that refreshed it, and every key, leaves it right.
    if (const TVesk* hero = form_->Vesk.get(); hero && form_->StatusBar1 && (refreshed_ || StatusTexts() != before_)) {
      const TVeskPersInfo& stats = *hero->Stats();
      const std::pair<int, std::string> shown[] = {
          {1, "Continues: " + std::to_string(hero->Continues)}, {2, "Life: " + std::to_string(stats.LifePoints)},
          {3, "Attack: " + std::to_string(stats.AttackPower)},  {4, "Defense: " + std::to_string(stats.DefendPower)},
          {5, "Cash: $" + std::to_string(stats.Cash)},          {6, "Score: " + std::to_string(stats.Score)}};
      for (const auto& [index, text] : shown)
        if (form_->StatusBar1->PanelText(index) != text)
          return "the status bar shows \"" + form_->StatusBar1->PanelText(index) + "\" where the hero has \"" + text +
                 "\"";
    }
    return "";
  }

  // IDialogs: remember which box is open, then let the platform show it.
  void ShowMessage(const std::string& text) override { platform_.ShowMessage(text); }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    ++counts_.boxes;
    confirming_ = false;
    return platform_.InputQuery(caption, prompt, value);
  }
  bool Confirm(const std::string& question) override {
    ++counts_.boxes;
    confirming_ = true;
    return platform_.Confirm(question);
  }
  void ShowException(const std::string& message) override { platform_.ShowException(message); }

  // IKeyboard: every poll that finds a movement key down is a step.
  std::int16_t GetAsyncKeyState(int key) override {
    const std::int16_t state = platform_.GetAsyncKeyState(key);
    if (state && HasHero(HeroOfKey(key))) ++counts_.steps;
    return state;
  }

 private:
  bool HasHero(int hero) const { return (hero == 1 && form_->Vesk) || (hero == 2 && form_->Vesk2); }

  int Below(int bound) { return static_cast<int>(random_() % static_cast<std::uint64_t>(bound)); }

  const std::pair<std::string, int>& RandomKey() {
    static std::pair<std::string, int> code;
    if (Below(10) == 0) {
      const int value = Below(65536);
      code = {std::to_string(value), value};
      return code;
    }
    return kKeys[static_cast<std::size_t>(Below(static_cast<int>(kKeys.size())))];
  }

  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> texts;
    if (form_->StatusBar1)
      for (int i = 1; i <= 6; ++i) texts.push_back(form_->StatusBar1->PanelText(i));
    return texts;
  }

  template <class Action>
  void Run(const std::string& line, Action action) {
    command_ = line;
    ++counts_.commands;
    if (closed_) return;
    before_ = StatusTexts();
    refreshed_ = line.rfind("key ", 0) == 0;
    try {
      DeletionScope scope;
      action();
    } catch (const NoAnswerError& e) {
      throw std::logic_error(std::string("a box found no answer: ") + e.what());
    } catch (const std::exception&) {
      ++counts_.errors;  // shown in the error box; the game goes on
    }
    DeletionScope::ReleasePending();
    if (platform_.CloseRequested()) {
      closed_ = true;
      ++counts_.closed;
    }
  }

  void Wait(std::int64_t milliseconds) {
    Run("wait " + std::to_string(milliseconds), [&] { platform_.Advance(milliseconds); });
  }

  void Click(const std::string& name) {
    Run("click " + name, [&] {
      if (auto* control = dynamic_cast<TControl*>(form_->FindComponent(name))) control->OnClick(control);
    });
  }

  void Activation(bool active) {
    if (auto* events = dynamic_cast<TApplicationEvents*>(form_->FindComponent("ApplicationEvents1"))) {
      if (active)
        events->OnActivate(events);
      else
        events->OnDeactivate(events);
    }
  }

  // A box is open and nothing is queued: answer it with a random answer.
  bool Answer() {
    using Kind = HeadlessPlatform::AnswerKind;
    if (confirming_) {
      const bool yes = Below(2) == 0;
      ++counts_.answers[yes ? "yes" : "no"];
      platform_.QueueAnswer({yes ? Kind::Yes : Kind::No, ""});
      return true;
    }
    if (forced_) {
      platform_.QueueAnswer({Kind::Ok, *forced_});
      forced_.reset();  // asked again: answered at random
      return true;
    }
    static const char* const classes[] = {"cancel", "empty", "long",  "non-ascii", "beyond 32 bits",
                                          "signed", "blank", "digit", "password",  "cancel"};
    const std::string kind = classes[Below(10)];
    ++counts_.answers[kind];
    std::string text;
    if (kind == "cancel") {
      platform_.QueueAnswer({Kind::Cancel, ""});
      return true;
    } else if (kind == "long") {
      text.resize(10000);
      for (char& c : text) c = static_cast<char>(Below(2) ? '0' + Below(10) : 32 + Below(95));
    } else if (kind == "non-ascii") {
      // Umlauts, CJK, bytes that are no UTF-8, a full-width digit, a combining mark, a NUL.
      static const std::string texts[] = {
          "Gr\xc3\xbc\xc3\x9f"
          "e",
          "\xe6\x97\xa5\xe6\x9c\xac",
          "\xff\xfe\x80",
          "\xef\xbc\x91",
          "1\xcc\x81",
          std::string("\0"
                      "1",
                      2)};
      text = texts[Below(6)];
    } else if (kind == "beyond 32 bits") {
      static const char* const texts[] = {"2147483648",           "-2147483649",         "4294967296",
                                          "99999999999999999999", "9223372036854775808", "-9223372036854775809"};
      text = texts[Below(6)];
    } else if (kind == "signed") {
      static const char* const texts[] = {"+1", "-1", "-0", "+", "-", "--1", "+-2", "-2147483648", "+2147483647"};
      text = texts[Below(9)];
    } else if (kind == "blank") {
      static const char* const texts[] = {" ", "   ", "\t", " 1", "1 ", " 2 ", "\t0\t"};
      text = texts[Below(7)];
    } else if (kind == "digit") {
      text = std::to_string(Below(4));
    } else if (kind == "password") {
      static const char* const texts[] = {"letmeintwo2GO", "DancingUnderSky", "NearlyHadIt",
                                          "LastBattleNow", "GoldCoins!",      "MoreHealth!"};
      text = texts[Below(6)];
    }
    platform_.QueueAnswer({Kind::Ok, text});
    return true;
  }

  std::mt19937_64& random_;
  Counts& counts_;
  HeadlessPlatform platform_;
  Form1Ptr form_;
  std::vector<std::string> labels_;
  std::optional<std::string> forced_;
  std::string command_;
  std::vector<std::string> before_;  // the status bar before the last command
  bool refreshed_ = false;           // the last command always refreshes it
  bool confirming_ = false;
  bool closed_ = false;
};

int Soak(std::uint64_t steps, std::int64_t seed) {
  std::mt19937_64 random(static_cast<std::uint64_t>(seed));
  Counts counts;
  const int levels = 7;
  while (counts.steps < steps) {
    const int level = static_cast<int>(counts.sessions % levels);
    const std::int64_t sessionSeed = static_cast<std::int64_t>(random() >> 1);
    Session session(random, counts, sessionSeed);
    ++counts.sessions;
    const auto fail = [&](const std::string& problem) {
      std::cerr << "vesk-soak: seed " << seed << ", session " << counts.sessions << " (level " << level << ", seed "
                << sessionSeed << "), after \"" << session.LastCommand() << "\": " << problem << "\n";
      return 1;
    };
    session.EnterLevel(level);
    if (std::string problem = session.Check(); !problem.empty()) return fail(problem);
    for (int i = 0; i < 4000 && !session.Closed() && counts.steps < steps; ++i) {
      session.RandomCommand();
      if (std::string problem = session.Check(); !problem.empty()) return fail(problem);
    }
  }
  std::cout << "steps " << counts.steps << ", commands " << counts.commands << ", sessions " << counts.sessions << " ("
            << counts.closed << " ended by a closed window), boxes " << counts.boxes << ", errors shown "
            << counts.errors << "\nanswers:";
  for (const auto& [kind, count] : counts.answers) std::cout << " " << kind << " " << count << ";";
  std::cout << "\n";
  return 0;
}

}  // namespace
}  // namespace vesk

int main(int argc, char** argv) {
  std::int64_t steps = 1000000;
  std::int64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    char* end = nullptr;
    if ((arg == "--steps" || arg == "--seed") && i + 1 < argc) {
      const char* value = argv[++i];
      errno = 0;
      const long long number = std::strtoll(value, &end, 10);
      if (*value == '\0' || *end != '\0' || errno || number < 0) {
        std::cerr << "vesk-soak: " << arg << " takes a non-negative integer\n";
        return 2;
      }
      (arg == "--steps" ? steps : seed) = number;
    } else {
      std::cerr << "usage: vesk-soak [--steps N] [--seed N]\n";
      return 2;
    }
  }
  try {
    return vesk::Soak(static_cast<std::uint64_t>(steps), seed);
  } catch (const std::exception& e) {
    std::cerr << "vesk-soak: " << e.what() << "\n";
    return 1;
  }
}
