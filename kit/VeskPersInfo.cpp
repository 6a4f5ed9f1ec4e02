/*
 * Creates the two string lists that each statistics record solely owns.
 */
#include "kit/VeskPersInfo.h"

namespace vesk {

TVeskPersInfo::TVeskPersInfo() : items_(std::make_unique<TStringList>()), spells_(std::make_unique<TStringList>()) {}

TVeskPersInfo::~TVeskPersInfo() = default;

}  // namespace vesk
