#pragma once

// The sliders of the settings panels.
enum class SlideType { speed, font_size, opacity, subline_position };
