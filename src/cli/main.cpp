// tirvol: the editor's core without a window. Every dialog is answered from an option.

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <memory>
#include <utility>

#include "cli/commands.h"

using namespace tirvol::cli;

namespace {

void addMapOptions(CLI::App *cmd, Options &o) {
  cmd->add_option("--map", o.map, "Карта ресурсов (*.mnu): без поиска по версии")
      ->type_name("FILE");
  cmd->add_option("--map-dir", o.mapDir, "Папка карт (вместо папки программы)")->type_name("DIR");
  cmd->add_option("--insert", o.inserts, "Файл для записи [addbin], по порядку (повторяется)")
      ->type_name("FILE");
}

void addTreeOptions(CLI::App *cmd, Options &o) {
  addMapOptions(cmd, o);
  cmd->add_option("--lang", o.lang, "Позиция языка в списке (или none)")->type_name("N");
  cmd->add_flag("--analyse", o.analyse, "Нажать «Анализ» после выбора языка");
  cmd->add_option("--edits", o.edits, "Сценарий правок (UTF-8)")->type_name("FILE");
}

} // namespace

int main(int argc, char **argv) {
  CLI::App app{"tirvol — редактор меню кнопок прошивок X100 без окна"};
  app.require_subcommand(1);
  // The help speaks Russian, like the window.
  auto formatter = std::make_shared<CLI::Formatter>();
  for (const auto &[key, text] : {std::pair{"Usage", "Вызов"},
                                  {"OPTIONS", "ПАРАМЕТРЫ"},
                                  {"SUBCOMMAND", "КОМАНДА"},
                                  {"SUBCOMMANDS", "КОМАНДЫ"},
                                  {"Positionals", "Аргументы"},
                                  {"Options", "Параметры"},
                                  {"Subcommands", "Команды"},
                                  {"REQUIRED", ""},
                                  {"TEXT", ""},
                                  {"UINT", ""}})
    formatter->label(key, text);
  formatter->column_width(48);
  app.formatter(formatter);
  app.option_defaults()->group("Параметры");
  app.set_help_flag("-h,--help", "Показать справку");
  Options o;

  auto *info = app.add_subcommand("info", "Открыть образ: версия, языки, сообщения");
  info->add_option("IMAGE", o.image, "Образ прошивки (*.bin)")->required();
  addMapOptions(info, o);
  info->add_flag("--json", o.json, "Вывод в JSON");

  auto *texts = app.add_subcommand("texts", "Тексты выбранного языка");
  texts->add_option("IMAGE", o.image, "Образ прошивки (*.bin)")->required();
  addMapOptions(texts, o);
  texts->add_option("--lang", o.lang, "Позиция языка в списке (или none)")->type_name("N");
  texts->add_flag("--json", o.json, "Вывод в JSON");

  auto *tree = app.add_subcommand("tree", "Деревья кнопок и ресурсов после загрузки карты");
  tree->add_option("IMAGE", o.image, "Образ прошивки (*.bin)")->required();
  addTreeOptions(tree, o);
  tree->add_flag("--json", o.json, "Вывод в JSON");

  auto *analyse = app.add_subcommand("analyse", "Анализ образа и запись карты ресурсов");
  analyse->add_option("IMAGE", o.image, "Образ прошивки (*.bin)")->required();
  addTreeOptions(analyse, o);
  analyse->add_option("-o", o.output, "Файл карты (*.mnu)")->type_name("OUT");
  analyse->add_flag("--force", o.force, "Ответить «Да» на «Файл существует. Переписать?»");

  auto *save = app.add_subcommand("save", "«Сохранить»: патч и патч отмены, или весь образ");
  save->add_option("IMAGE", o.image, "Образ прошивки (*.bin)")->required();
  addTreeOptions(save, o);
  save->add_option("-o", o.output, "Файл (обязательно): *.dif — патч, имя на bin — весь образ")
      ->required()
      ->type_name("OUT");
  save->add_flag("--force", o.force, "Ответить «Да» на «Файл существует. Переписать?»");
  save->add_flag("--inside", o.inside, "Отметить «Размещать меню внутри»");

  auto *apply = app.add_subcommand("apply", "Применить патч *.dif к образу");
  apply->add_option("IMAGE", o.image, "Образ прошивки (*.bin)")->required();
  apply->add_option("PATCH", o.patch, "Патч (*.dif)")->required();
  apply->add_option("-o", o.output, "Результат (обязательно)")->required()->type_name("OUT");
  apply->add_flag("--no-verify", o.noVerify, "Не сверять образ с патчем отмены");

  auto *mapCheck = app.add_subcommand("map-check", "Проверить карту: пропущенные строки и почему");
  mapCheck->add_option("MAP", o.mapFile, "Карта ресурсов (*.mnu)")->required();

  auto *sample = app.add_subcommand("sample", "Записать демонстрационный образ и его карту");
  sample->add_option("OUT", o.image, "Файл образа (*.bin)")->required();
  sample->add_option("--size", o.size, "Размер образа в байтах (не меньше 8 МБ)")
      ->type_name("BYTES");

  auto *combine = app.add_subcommand("combine", "Один патч из нескольких, по порядку");
  combine->add_option("PATCHES", o.patches, "Патчи (*.dif)")->required()->expected(1, -1);
  combine->add_option("-o", o.output, "Результат (*.dif, обязательно)")
      ->required()
      ->type_name("OUT");

  auto *explain = app.add_subcommand("explain", "Что делает патч: меню, тексты, кнопки");
  explain->add_option("IMAGE", o.image, "Образ прошивки (*.bin)")->required();
  explain->add_option("PATCH", o.patch, "Патч (*.dif)")->required();
  addMapOptions(explain, o);
  explain->add_option("--lang", o.lang, "Позиция языка в списке")->type_name("N");

  for (auto *sub : app.get_subcommands({}))
    if (auto *help = sub->get_help_ptr())
      help->group("Параметры");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp &e) {
    return app.exit(e);
  } catch (const CLI::ParseError &e) {
    app.exit(e);
    return kUsage;
  }

  try {
    if (*info)
      return cmdInfo(o);
    if (*texts)
      return cmdTexts(o);
    if (*tree)
      return cmdTree(o);
    if (*analyse)
      return cmdAnalyse(o);
    if (*save)
      return cmdSave(o);
    if (*apply)
      return cmdApply(o);
    if (*mapCheck)
      return cmdMapCheck(o);
    if (*sample)
      return cmdSample(o);
    if (*combine)
      return cmdCombine(o);
    if (*explain)
      return cmdExplain(o);
  } catch (const std::bad_alloc &) {
    std::cerr << "Недостаточно памяти\n";
    return kFileError;
  } catch (const std::exception &e) {
    std::cerr << "Ошибка: " << e.what() << '\n';
    return kFileError;
  }
  return kUsage;
}
