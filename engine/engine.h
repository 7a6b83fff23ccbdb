// The rules engine's whole public interface.
#pragma once

#include "board.h"
#include "cell_lists.h"
#include "game.h"
#include "line_finder.h"
#include "path_finder.h"
#include "spawner.h"
