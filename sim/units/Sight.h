// ECS::Components::Sight — how far an entity sees, for every owned unit and building. Units get it when
// they are made, buildings when they are placed; ECS::Vision reads it every step.
#pragma once

#include "sim/UnitComponents.h"
#include <cstdint>

