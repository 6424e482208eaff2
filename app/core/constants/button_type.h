#pragma once

// The bottom-bar and window actions of the interaction board.
enum class ButtonType { choiceWord, circle, popBack, reset, setting };
