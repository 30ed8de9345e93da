#pragma once
// Every action the game uses, in one include.

#include "engine/actions/action.h"
#include "engine/actions/action_composite.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/action_manager.h"
