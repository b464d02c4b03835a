#pragma once
// Encoding the key tree into the image: each key is pointed straight at its single item, or
// gets a new menu block (with text blocks for its title and items) in free space. Every
// added block starts with a 16-byte "MBLK" header naming the slot it replaced and its old
// value.

#include <cstdint>
#include <string_view>

#include "core/Firmware.h"
#include "core/Host.h"
#include "menus/Model.h"

namespace tirvol {

// Encodes the whole of model.lmenu into fw.bin. Slots and patch lists outside the image are
// skipped and reported through host.
void SetUpdate(Firmware &fw, Model &model, Host &host);

// The menu content for key node n (empty when the key was pointed straight at its item);
// writes the texts itself and advances textindex past them.
[[nodiscard]] Bytes addMenu(Firmware &fw, Model &model, Host &host, const Node &n,
                            std::int32_t &textindex);

// Writes one text block and points text number index of language position lang at it.
void SaveTextToBin(Firmware &fw, Model &model, Host &host, std::int32_t lang,
                   std::int32_t index, std::string_view text, bool utf8);

} // namespace tirvol
