#pragma once

// The kind of a voice search on the interaction board, in the order of its pills.
enum class AiSearchType { custom, danmu, thanksGift };
