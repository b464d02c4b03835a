#include "core/Host.h"

namespace tirvol {

const char *fileFilter(FilePurpose purpose) {
  switch (purpose) {
  case FilePurpose::OpenImage:
  case FilePurpose::InsertFile:
  case FilePurpose::SaveImage:
    return "Прошивки|*.bin|Все файлы|*.*";
  case FilePurpose::WriteMap:
    return "Ресурсы|*.mnu|Все файлы|*.*";
  case FilePurpose::FindMap:
    return "Файл ресурсов (*.mnu)|*.mnu|Все файлы|*.*";
  case FilePurpose::SavePatch:
    return "Патчи|*.dif|Прошивки|*.bin|Все файлы|*.*";
  case FilePurpose::PortImage:
    return "Образ другой версии|*.bin|Все файлы|*.*";
  case FilePurpose::PortMap:
    return "Карта другой версии|*.mnu|Все файлы|*.*";
  }
  return "Все файлы|*.*";
}

const char *defaultExtension(FilePurpose purpose) {
  switch (purpose) {
  case FilePurpose::SavePatch:
  case FilePurpose::SaveImage:
    // A name typed without an extension is a patch: only a name ending in "bin" is an image.
    return "dif";
  default:
    return "";
  }
}

bool savesFile(FilePurpose purpose) {
  return purpose == FilePurpose::WriteMap || purpose == FilePurpose::SavePatch ||
         purpose == FilePurpose::SaveImage;
}

} // namespace tirvol
