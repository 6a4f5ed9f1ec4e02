// Reads the level description into a window.
//
// For each object: construct the class by name with the window as owner,
// give it its parent, then apply its properties in the order written,
// through the class's property table. Events are bound through the binder,
// which knows the window's handlers by name. The first problem stops the
// load and is returned with its file, line and object.
#pragma once

#include <optional>
#include <string>

#include "levels/Resources.h"
#include "platform/Controls.h"
#include "platform/Events.h"

namespace vesk {

struct LoadError {
  std::string file;
  int line = 0;  // 1-based; 0 when the file itself is missing
  std::string object;
  std::string message;
  std::string ToString() const;
};

// What the window offers the loader: its handlers and its object fields.
class IDescriptionBinder {
 public:
  virtual ~IDescriptionBinder() = default;
  virtual bool FindNotifyHandler(const std::string& name, TNotifyEvent& event) = 0;
  virtual bool FindBeforeFightHandler(const std::string& name, TBeforeFightEvent& event) = 0;
  virtual bool FindKeyHandler(const std::string& name, TKeyEvent& event) = 0;
  // Called for every named object once it has been created and placed.
  virtual void ObjectCreated(TComponent& object) = 0;
};

// Loads "Form1.yaml" and the panels it includes into `form`. Returns the
// first error, or nothing when everything loaded.
std::optional<LoadError> LoadDescription(TForm& form, const Resources& resources, IDescriptionBinder& binder);

}  // namespace vesk
