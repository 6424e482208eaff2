#pragma once

// Where constant-speed scrolling of a board stands.
enum class PlayerState { playing, pause, stop };
