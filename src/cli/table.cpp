#include "cli/table.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "app/editactions.h"
#include "cli/commands.h"

namespace tirvol::cli {

namespace {

using Specs = std::vector<OptionRow>;

// Concatenates the parts in the order given and drops no duplicates: a row present in two parts
// would be listed twice. The elements of an initializer_list are const, so the rows are copied.
Specs join(std::initializer_list<Specs> parts) {
  Specs all;
  for (const auto &part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

const OptionRow kImage{"IMAGE", "Образ прошивки (*.bin; - — стандартный ввод)", &Options::image};
// Used by apply; explain fills the same field from a row of its own, whose help also offers
// standard input.
const OptionRow kPatch{"PATCH", "Патч (*.dif)", &Options::patch};
const OptionRow kJson{"--json", "Вывод в JSON", &Options::json};
// Listed by each command that has an -o option, next to that option's row.
const OptionRow kForce{"--force", "Ответить «Да» на «Файл существует. Переписать?»",
                       &Options::force};
const OptionRow kLang{"--lang", "Позиция языка в списке (или none)", &Options::lang, "N"};
const OptionRow kQuiet{"-q,--quiet", "Только ошибки", &Options::quiet};

const Specs kMapOptions{
    {"--map", "Карта ресурсов (*.mnu): без поиска по версии", &Options::map, "FILE"},
    {"--map-dir", "Папка карт: ищется первой, сюда пишется новая карта", &Options::mapDir, "DIR"},
    {"--insert", "Файл для записи [addbin], по порядку (повторяется)", &Options::inserts, "FILE"},
};

// Built from kMapOptions and kLang during static initialization, so it has to stay below both in
// this file. It already contains kLang: the commands that use this group must not add that row
// again.
const Specs kTreeOptions = join({
    kMapOptions,
    {kLang,
     {"--analyse", "Нажать «Анализ» после выбора языка", &Options::analyse},
     {"--edits", "Сценарий правок (UTF-8; - — стандартный ввод)", &Options::edits, "FILE"}},
});

// The edit script's lines, for the help of the commands that take --edits: the edit
// commands' own, then the lines that save and analyse.
std::string editsHelp() {
  std::string help =
      "Сценарий правок (--edits FILE): UTF-8, одна строка — одно действие окна;\n"
      "пустые строки и строки с # пропускаются. KEY и RESOURCE — ключи узлов, как их\n"
      "печатает tree (kвверх, m4096, p8192).\n";
  // "  up KEY / down KEY  what it does": the words at column 21, as a line goes on too.
  constexpr std::size_t kColumn = 21;
  for (std::span<const EditAction> group : editHelpGroups(editActions())) {
    std::string line = "  ";
    for (const EditAction &action : group) {
      if (&action != &group.front())
        line += " / ";
      line.append(action.verb);
      if (!action.arguments.empty())
        line.append(" ").append(action.arguments);
    }
    line.resize(std::max(line.size() + 2, kColumn), ' ');
    for (char c : group.front().help)
      line += c == '\n' ? "\n" + std::string(kColumn, ' ') : std::string(1, c);
    help.append(line).append("\n");
  }
  return help +
         "  save PATH          «Сохранить» с ответом PATH в диалоге: *.dif — патч и патч\n"
         "                     отмены, имя на bin — весь образ (с разбиением по вставкам)\n"
         "  analyse            «Анализ» (один раз: потом кнопка пишет карту, это analyse -o)\n"
         "Отказ правки не останавливает сценарий: причина — строкой «tirvol: …» в stderr.";
}

} // namespace

// Where an image's map is looked for, for the help of the program and of its commands.
const char *const kMapLookupHelp =
    "Карта образа (ВЕРСИЯ.mnu) ищется по порядку: в папке --map-dir, в папке образа,\n"
    "в ~/.local/share/tirvolx100/maps ($XDG_DATA_HOME), в /usr/local/share/tirvolx100/maps\n"
    "и /usr/share/tirvolx100/maps ($XDG_DATA_DIRS), в папке программы; --map FILE\n"
    "называет файл сам.";

namespace {

// Takes the row by value, so the shared constant stays as it was: required(kImage) gives a copy
// with required set to true, while kImage itself keeps the default false. This lets one definition
// serve as either an optional or a mandatory row.
OptionRow required(OptionRow row) {
  row.required = true;
  return row;
}

} // namespace

const std::vector<CommandSpec> &commandTable() {
  static const std::string kEditsHelpText = editsHelp();
  const char *const kEditsHelp = kEditsHelpText.c_str();
  static const std::vector<CommandSpec> table{
      {"info", "Открыть образ: версия, языки, сообщения",
       "Открыть образ и пройти записи [addbin] карты: версия, заголовок, сообщения, список языков "
       "с метками, язык по умолчанию, число текстов, смещение заголовка таблицы текстов, признак "
       "добавленных блоков, вставленные файлы.",
       join({{required(kImage)}, kMapOptions, {kJson, kQuiet}}), cmdInfo},
      {"texts", "Тексты выбранного языка",
       "Открыть образ и загрузить тексты выбранного языка: по строке на текст — номер, табуляция, "
       "текст. С --find WORD — только тексты, в которых есть WORD (в любом регистре, кириллица "
       "тоже), номер и текст так же; статус 1, когда такого текста нет.",
       join({{required(kImage)},
             kMapOptions,
             {kLang,
              {"--find", "Только тексты, в которых есть WORD (в любом регистре)", &Options::find,
               "WORD"},
              kJson,
              kQuiet}}),
       cmdTexts},
      {"tree", "Деревья кнопок и ресурсов после загрузки карты",
       "Открыть, выбрать язык, полностью загрузить карту (и, если сказано, --analyse и --edits). "
       "Печатает [lmenu], затем по строке на узел в глубину, по два пробела на уровень, "
       "КЛЮЧ<TAB>ТЕКСТ<TAB>МЕТКА, затем [tMenu] в том же виде, и переменные окна.",
       join({{required(kImage)}, kTreeOptions, {kJson, kQuiet}}), cmdTree, kEditsHelp},
      {"analyse", "Анализ образа и запись карты ресурсов",
       "Как tree с --analyse, затем запись карты ресурсов в OUT (-o OUT.mnu). Без -o карта пишется "
       "туда же, куда её записала бы кнопка «Сохранить mnu»: в папку карт под именем версии (см. "
       "ПОИСК КАРТ). Печатает записанный путь.",
       join({{required(kImage)},
             kTreeOptions,
             {{"-o", "Файл карты (*.mnu; - — стандартный вывод)", &Options::output, "OUT"},
              kForce,
              kJson,
              kQuiet}}),
       cmdAnalyse, kEditsHelp},
      {"save", "«Сохранить»: патч и патч отмены, или весь образ",
       "Как tree, затем «Сохранить»: имя, оканчивающееся на «bin», записывает весь образ "
       "(разделённый по вставленным файлам), любое другое — патч и рядом патч отмены "
       "ИМЯ_cancel.dif. Печатает записанные пути и число блоков патча.",
       join({{required(kImage)},
             kTreeOptions,
             {required({"-o",
                        "Файл (обязательно): *.dif — патч, имя на bin — весь образ; сам "
                        "открытый образ — только с --force, прежний остаётся как ОБРАЗ.bak",
                        &Options::output, "OUT"}),
              kForce,
              {"--inside", "Отметить «Размещать меню внутри»", &Options::inside},
              {"--move-text-table",
               "Когда нужные сохранению номера текстов лежат за собственной таблицей "
               "указателей выбранного языка, перенести таблицу в свободное место (один "
               "добавленный блок; запись языка в таблице указателей языков указывает на "
               "копию) вместо отказа (статус 1)",
               &Options::moveTextTable},
              kJson,
              kQuiet}}),
       cmdSave, kEditsHelp},
      {"apply",
       "Применить патч *.dif к образу",
       "Записать IMAGE с применёнными блоками патча PATCH (образ растёт, где блок лежит за его "
       "концом). Если рядом с патчем лежит его патч отмены, сначала проверяется, что в IMAGE стоят "
       "байты патча отмены во всех блоках внутри длины образа; иначе отказ (статус 1) с первым "
       "несовпадающим смещением.",
       {required(kImage),
        required(kPatch),
        required({"-o", "Результат (обязательно)", &Options::output, "OUT"}),
        {"--no-verify", "Не сверять образ с патчем отмены", &Options::noVerify},
        kForce,
        kJson,
        kQuiet},
       cmdApply},
      {"diff", "Чем различаются два образа в меню кнопок и текстах",
       "Чем отличаются два образа A и B в терминах меню (как explain описывает патч); статус 0, "
       "если меню одинаковы, 1, если различаются.",
       join({{required({"A", "Первый образ (*.bin; - — стандартный ввод)", &Options::image}),
              required({"B", "Второй образ (*.bin; - — стандартный ввод)", &Options::imageB})},
             kMapOptions,
             {kLang, kJson, kQuiet}}),
       cmdDiff},
      {"map-port",
       "Перенести карту другой версии на новый образ",
       "Перенести карту MAP образа OLD на новый образ NEW там, где каждая запись находится "
       "однозначно; отчёт называет перенесённое, сдвинутое, неизменное и отброшенное.",
       {required({"OLD", "Образ, для которого есть карта (*.bin; - — стандартный ввод)",
                  &Options::image}),
        required({"MAP", "Его карта (*.mnu)", &Options::mapFile}),
        required({"NEW", "Новый образ (*.bin; - — стандартный ввод)", &Options::newImage}),
        required({"-o", "Новая карта (*.mnu; - — стандартный вывод)", &Options::output, "OUT"}),
        kForce, kLang, kJson, kQuiet},
       cmdMapPort},
      {"map-check",
       "Проверить карту: пропущенные строки и почему",
       "Прочитать карту MAP так, как её читает полная загрузка: каждая пропущенная строка с "
       "номером и причиной; статус 1, если пропущена хоть одна. С --image IMAGE ещё и каждая "
       "запись сверяется с образом.",
       {required({"MAP", "Карта ресурсов (*.mnu; - — стандартный ввод)", &Options::mapFile}),
        {"--image", "Сверить каждую запись карты с образом", &Options::image, "IMAGE"},
        {"--insert", "Файл для записи [addbin], по порядку (повторяется)", &Options::inserts,
         "FILE"},
        kLang,
        kJson,
        kQuiet},
       cmdMapCheck},
      {"sample",
       "Записать демонстрационный образ и его карту",
       "Записать встроенный демонстрационный образ в OUT (8 МБ, если --size не говорит больше) и "
       "рядом его карту ресурсов, названную по его версии.",
       {required({"OUT", "Файл образа (*.bin)", &Options::image}),
        {"--size", "Размер образа в байтах (не меньше 8 МБ)", &Options::size, "BYTES"},
        {"--packed", "Таблицы языков, которые держат ровно свои тексты", &Options::packed},
        kForce,
        kQuiet},
       cmdSample},
      {"combine",
       "Один патч из нескольких, по порядку",
       "Один патч из нескольких PATCHES, применённых по порядку, и его патч отмены.",
       {required({"PATCHES", "Патчи (*.dif)", &Options::patches}),
        required({"-o", "Результат (*.dif, обязательно)", &Options::output, "OUT"}), kForce, kJson,
        kQuiet},
       cmdCombine},
      {"explain", "Что делает патч: меню, тексты, кнопки",
       "Что делает патч PATCH на образе IMAGE, словами меню: какие меню, тексты и кнопки он "
       "меняет.",
       join({{required(kImage),
              required({"PATCH", "Патч (*.dif; - — стандартный ввод)", &Options::patch})},
             kMapOptions,
             {{"--lang", "Позиция языка в списке", &Options::lang, "N"}, kJson, kQuiet}}),
       cmdExplain},
  };
  return table;
}

namespace {

// Edits (insert, delete, replace, swap of neighbours) that turn a into b.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i)
    d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j)
    d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

} // namespace

const CommandSpec *nearestCommand(const std::string &name) {
  // Short words are far from everything: "x" is no misspelt "info". A name that a command
  // begins with ("map" for map-check and map-port) is near the first of them.
  if (name.size() < 2 || name.size() > 40)
    return nullptr;
  const CommandSpec *best = nullptr;
  std::size_t bestDistance = 0;
  for (const auto &command : commandTable()) {
    const std::string_view known = command.name;
    std::size_t distance = editDistance(name, known);
    if (name.size() >= 3 && known.substr(0, name.size()) == name)
      distance = 1;
    if (!best || distance < bestDistance) {
      best = &command;
      bestDistance = distance;
    }
  }
  const std::size_t allowed = name.size() <= 4 ? 1 : 2;
  return best && bestDistance <= allowed ? best : nullptr;
}

// Exact, case-sensitive match on the whole name: "map" finds neither map-port nor map-check. An
// unknown or empty name gives nullptr, so the caller has to test the result. The pointer belongs
// to the table and must not be deleted.
const CommandSpec *findCommand(const std::string &name) {
  for (const auto &command : commandTable())
    if (name == command.name)
      return &command;
  return nullptr;
}

} // namespace tirvol::cli
