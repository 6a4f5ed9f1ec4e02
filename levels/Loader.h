// Reads the level description into a window, in two steps that the build
// and the game share:
//
// - the reader turns the YAML files into typed records (Description.h),
//   checking everything a writer of the description can get wrong;
// - the applier makes the objects from the records: construct the class by
//   name with the window as owner, give it its parent, then apply its
//   properties in the order written, through the class's property table.
//   Events are bound through the binder, which knows the window's handlers.
//
// The build runs the reader (and a rehearsal of the applier) and compiles the
// records into the game, which only applies them. The first problem stops
// the load and is returned with its file, line and object.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "levels/Description.h"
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
  virtual bool FindNotifyHandler(std::string_view name, TNotifyEvent& event) = 0;
  virtual bool FindBeforeFightHandler(std::string_view name, TBeforeFightEvent& event) = 0;
  virtual bool FindKeyHandler(std::string_view name, TKeyEvent& event) = 0;
  // Called for every named object once it has been created and placed;
  // `field` is its record's (see ObjectRecord::field).
  virtual void ObjectCreated(TComponent& object, std::int32_t field) = 0;
};

// Reads "Form1.yaml" and the panels it includes from `resources` into
// `description`. Returns the first error, or nothing.
std::optional<LoadError> ReadDescription(const Resources& resources, Description& description);

// Makes the objects of `objects` on `form`, which becomes the window of the
// first record. Pictures come from `resources`, handlers from `binder`.
std::optional<LoadError> ApplyDescription(TForm& form, std::span<const ObjectRecord> objects,
                                          const Resources& resources, IDescriptionBinder& binder);

// Reads the description and applies it to `form`.
std::optional<LoadError> LoadDescription(TForm& form, const Resources& resources, IDescriptionBinder& binder);

// Which handler names exist, by event kind (NotifyEvent, BeforeFightEvent, KeyEvent).
using HandlerExists = std::function<bool(PropKind kind, const std::string& name)>;

// Everything the build checks: reads the description, then applies it to a
// scratch window whose handlers are those `handlers` knows, so that pictures,
// handlers, the active control and the window's layout are checked too.
std::optional<LoadError> CheckDescription(const Resources& resources, const HandlerExists& handlers,
                                          Description& description);

}  // namespace vesk
