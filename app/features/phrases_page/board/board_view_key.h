#pragma once

#include <QRectF>

#include <functional>
#include <optional>

// Finds the on-screen box of a part of the board. The view that draws the part installs a
// provider while it is shown; without one there is no box.
class BoardViewKey {
public:
    using BoxProvider = std::function<std::optional<QRectF>()>;

    void attach(BoxProvider provider) { provider_ = std::move(provider); }
    void detach() { provider_ = nullptr; }
    // The box in window coordinates.
    std::optional<QRectF> box() const { return provider_ ? provider_() : std::nullopt; }

private:
    BoxProvider provider_;
};
