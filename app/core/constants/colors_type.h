#pragma once

// Which of the two palettes a colour row of the settings panels offers.
enum class ColorsType { font, background };
