// Every property the game's own description writes reads back, through the
// same property tables, as the value written: the tables' read and write
// sides agree, and the loader applied every line of every level.
#include "platform/Properties.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HeadlessWindow.h"
#include "levels/DescriptionFiles.h"

namespace vesk {
namespace {

class DescriptionProperties : public HeadlessWindowTest {
 protected:
  DescriptionProperties() : HeadlessWindowTest(3) {}

  // The value as the description writes it, in the terms of `read`.
  static std::string Written(const PropertyInfo& info, const YAML::Node& node) {
    switch (info.kind) {
      case PropKind::Color: {
        TColor color = 0;
        return std::to_string(ColorFromName(node.Scalar(), color) ? color : std::stoi(node.Scalar()));
      }
      case PropKind::Enum: {
        auto it = std::find(info.enumNames.begin(), info.enumNames.end(), node.Scalar());
        return std::to_string(it - info.enumNames.begin());
      }
      case PropKind::Rect:
      case PropKind::FontStyle:
      case PropKind::StatusPanels: {
        std::string text;
        for (const YAML::Node& part : node) {
          if (part.IsSequence())
            text += part[0].Scalar() + "/" + part[1].Scalar() + ";";
          else
            text += part.Scalar() + ";";
        }
        return text;
      }
      default:
        return node.Scalar();
    }
  }

  static std::string Read(const PropertyInfo& info, const TObject& object) {
    if (info.boundHandler) return info.boundHandler(object);
    const PropValue value = info.read(object);
    switch (info.kind) {
      case PropKind::Boolean:
        return value.boolean ? "true" : "false";
      case PropKind::Text:
        return value.text;
      case PropKind::Picture:
        return value.picture ? value.picture->Id : "";
      case PropKind::Rect: {
        std::string text;
        for (std::int32_t number : value.numbers) text += std::to_string(number) + ";";
        return text;
      }
      case PropKind::FontStyle: {
        std::string text;
        for (const std::string& style : value.list) text += style + ";";
        return text;
      }
      case PropKind::StatusPanels: {
        std::string text;
        for (const TStatusPanel& panel : value.panels) text += panel.Text + "/" + std::to_string(panel.Width) + ";";
        return text;
      }
      default:
        return std::to_string(value.integer);
    }
  }

  // Compares every property line of one file's objects (and of its header).
  int CheckFile(const std::string& file) {
    const YAML::Node root = YAML::Load(*EmbeddedWithDescriptionText().Text(file));
    std::vector<YAML::Node> entries;
    if (root["panel"]) entries.push_back(root["panel"]);
    if (root["window"]) entries.push_back(root["window"]);
    for (const YAML::Node& entry : root["objects"])
      if (!entry["include"]) entries.push_back(entry);
    int checked = 0;
    for (const YAML::Node& entry : entries) {
      const std::string name = entry["name"].Scalar();
      const TComponent* object = name == "Form1" ? form.get() : form->FindComponent(name);
      EXPECT_NE(object, nullptr) << file << ": " << name;
      if (!object) continue;
      for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string key = it->first.Scalar();
        // The secret number is drawn anew at start, and the credit line is fixed.
        if (key == "class" || key == "name" || key == "parent" || key == "Correct" || key == "About") continue;
        const PropertyInfo* info = object->Properties().Find(key);
        EXPECT_NE(info, nullptr) << name << "." << key;
        if (!info) continue;
        EXPECT_EQ(Read(*info, *object), Written(*info, it->second)) << file << ": " << name << "." << key;
        ++checked;
      }
    }
    return checked;
  }
};

TEST_F(DescriptionProperties, EveryWrittenValueReadsBack) {
  int checked = 0;
  for (const char* file : {"Form1.yaml", "PnlBeginner.yaml", "PnlBrickWorld.yaml", "PnlLev3.yaml", "PnlBlueWorld.yaml",
                           "PnlVeskWorld.yaml", "PnlLev5.yaml", "PnlStart.yaml"})
    checked += CheckFile(file);
  // Every object line carries at least its rectangle or a setting.
  EXPECT_GT(checked, 1500);
}

}  // namespace
}  // namespace vesk
