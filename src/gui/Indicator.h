#pragma once
// The picture of the added-block indicator: shown in the window's corner when the image
// already holds blocks that an editor added.

#include <QPixmap>
#include <QSize>

namespace tirvol {

[[nodiscard]] QPixmap addedBlockIndicator(QSize size);

} // namespace tirvol
