// The menus and commands of the demonstration image, and how they are numbered and placed:
// the text numbers each menu's records name, the address of every menu and command.

#include <cstddef>
#include <map>
#include <string>

#include "sample/layout.h"

namespace tirvol::sample {

namespace {

// The three commands whose bytes the analysis recognises (key tables 1 to 3).
enum class Base { None, Calendar, Wap, PhoneMenus };

// Kind of item follows from two fields, which build tests in this order: a submenu index of 0 or
// more wins, then a base other than None, and with both defaults left alone the item becomes an
// ordinary command with an address of its own.
struct ItemDef {
  Words words;
  int submenu = -1; // index into the menu list, or -1 for a command
  Base base = Base::None;
};

struct MenuDef {
  Words title;
  std::vector<ItemDef> items;
};

// The words go in as Russian, English, German, the field order the braces rely on. The Russian one
// also serves as the command's name, by which its id is looked up.
ItemDef cmd(const char *ru, const char *en, const char *de) { return {{ru, en, de}}; }
ItemDef sub(const char *ru, const char *en, const char *de, int menu) {
  return {{ru, en, de}, menu};
}
ItemDef base(const char *ru, const char *en, const char *de, Base b) {
  return {{ru, en, de}, -1, b};
}

// Menu indices; the list below is in this order, which is also the first version's address
// order and, for the menus the map lists, the depth-first order of the map's [menu] section.
// The services menu is the next version's own.
enum : int {
  // These values index both the list from menuDefs and the position table in build, so a new menu
  // needs a value here and an entry there. Main has to stay first, because build takes the first
  // menu it places for the main one. Services has to stay behind all the first version's menus,
  // because menuOrder stops its loop there.
  Main,
  Phonebook,
  Groups,
  Calls,
  Organizer,
  Internet,
  Fun,
  Games,
  Media,
  Profiles,
  Settings,
  Display,
  Sound,
  Reminders, // key c
  Java,      // key вниз
  Messages,  // key влево
  Tunes,     // key вправо
  Services,
  MenuCount
};

// Fills one slot per menu index. In the first version the Services slot stays empty, and in the
// next version the Games slot stays filled; neither matters, because build places only the menus
// that menuOrder returns.
std::vector<MenuDef> menuDefs(SampleVersion v) {
  std::vector<MenuDef> m(MenuCount);
  // The empty title never becomes a text: build gives no title number to the first menu it places.
  m[Main] = {{"", "", ""},
             {sub("Телефонная книга", "Phonebook", "Telefonbuch", Phonebook),
              sub("Вызовы", "Calls", "Anrufe", Calls),
              sub("Органайзер", "Organizer", "Organizer", Organizer),
              sub("Интернет", "Internet", "Internet", Internet),
              sub("Развлечения", "Fun", "Unterhaltung", Fun),
              sub("Мультимедиа", "Multimedia", "Multimedia", Media),
              sub("Профили", "Profiles", "Profile", Profiles),
              sub("Настройки", "Settings", "Einstellungen", Settings),
              base("Меню телефонов", "Phone menus", "Telefonmenues", Base::PhoneMenus),
              cmd("Мои файлы", "My files", "Dateien")}};
  m[Phonebook] = {
      {"Телефонная книга", "Phonebook", "Telefonbuch"},
      {cmd("Поиск", "Search", "Suchen"), cmd("Добавить запись", "Add entry", "Neuer Eintrag"),
       sub("Группы", "Groups", "Gruppen", Groups), cmd("Быстрый набор", "Speed dial", "Kurzwahl"),
       cmd("Память", "Memory", "Speicher")}};
  m[Groups] = {{"Группы", "Groups", "Gruppen"},
               {cmd("Семья", "Family", "Familie"), cmd("Друзья", "Friends", "Freunde"),
                cmd("Работа", "Work", "Arbeit"), cmd("Без группы", "No group", "Ohne Gruppe")}};
  m[Calls] = {{"Вызовы", "Calls", "Anrufe"},
              {cmd("Пропущенные", "Missed", "Entgangen"), cmd("Принятые", "Received", "Angenommen"),
               cmd("Набранные", "Dialled", "Gewaehlt"),
               cmd("Удалить списки", "Clear lists", "Listen loeschen"),
               cmd("Длительность", "Duration", "Dauer")}};
  m[Organizer] = {{"Органайзер", "Organizer", "Organizer"},
                  {base("Календарь", "Calendar", "Kalender", Base::Calendar),
                   cmd("Будильник", "Alarm", "Wecker"), cmd("Заметки", "Notes", "Notizen"),
                   cmd("Калькулятор", "Calculator", "Rechner"),
                   cmd("Секундомер", "Stopwatch", "Stoppuhr")}};
  m[Internet] = {{"Интернет", "Internet", "Internet"},
                 {base("Wap браузер", "Wap browser", "Wap-Browser", Base::Wap),
                  cmd("Закладки", "Bookmarks", "Lesezeichen"),
                  cmd("Настройки WAP", "WAP settings", "WAP-Einstellungen")}};
  m[Fun] = {{"Развлечения", "Fun", "Unterhaltung"},
            {sub("Игры", "Games", "Spiele", Games),
             cmd("Приложения", "Applications", "Anwendungen"),
             cmd("Картинки", "Pictures", "Bilder")}};
  m[Games] = {{"Игры", "Games", "Spiele"},
              {cmd("Змейка", "Snake", "Schlange"), cmd("Пасьянс", "Solitaire", "Solitaer"),
               cmd("Головоломка", "Puzzle", "Puzzle"), cmd("Теннис", "Tennis", "Tennis")}};
  m[Media] = {{"Мультимедиа", "Multimedia", "Multimedia"},
              {cmd("Камера", "Camera", "Kamera"), cmd("Фотоальбом", "Photo album", "Fotoalbum"),
               cmd("Диктофон", "Recorder", "Diktiergeraet"), cmd("Радио", "Radio", "Radio")}};
  m[Profiles] = {{"Профили", "Profiles", "Profile"},
                 {cmd("Обычный", "Normal", "Normal"), cmd("Без звука", "Silent", "Lautlos"),
                  cmd("Улица", "Outdoor", "Draussen"), cmd("Совещание", "Meeting", "Besprechung"),
                  cmd("Авто", "Car", "Auto")}};
  m[Settings] = {{"Настройки", "Settings", "Einstellungen"},
                 {sub("Дисплей", "Display", "Display", Display), sub("Звук", "Sound", "Ton", Sound),
                  cmd("Время и дата", "Time and date", "Zeit und Datum"),
                  cmd("Язык", "Language", "Sprache"), cmd("Безопасность", "Security", "Sicherheit"),
                  cmd("Сброс настроек", "Reset", "Zuruecksetzen")}};
  m[Display] = {
      {"Дисплей", "Display", "Display"},
      {cmd("Заставка", "Wallpaper", "Hintergrund"), cmd("Яркость", "Brightness", "Helligkeit"),
       cmd("Подсветка", "Backlight", "Beleuchtung"), cmd("Контраст", "Contrast", "Kontrast")}};
  m[Sound] = {{"Звук", "Sound", "Ton"},
              {cmd("Мелодия звонка", "Ringtone", "Klingelton"),
               cmd("Громкость", "Volume", "Lautstaerke"), cmd("Вибрация", "Vibration", "Vibration"),
               cmd("Звук клавиш", "Key tones", "Tastentoene")}};
  m[Reminders] = {{"Напоминания", "Reminders", "Erinnerungen"},
                  {cmd("Новое напоминание", "New reminder", "Neue Erinnerung"),
                   cmd("Все напоминания", "All reminders", "Alle Erinnerungen"),
                   cmd("Удалить все", "Delete all", "Alle loeschen")}};
  m[Java] = {{"Java", "Java", "Java"},
             {cmd("Мои приложения", "My applications", "Meine Anwendungen"),
              cmd("Загрузить", "Download", "Herunterladen"),
              cmd("Настройки Java", "Java settings", "Java-Einstellungen")}};
  m[Messages] = {{"Сообщения", "Messages", "Nachrichten"},
                 {cmd("Новое сообщение", "New message", "Neue Nachricht"),
                  cmd("Входящие", "Inbox", "Eingang"), cmd("Исходящие", "Outbox", "Ausgang"),
                  cmd("Черновики", "Drafts", "Entwuerfe")}};
  m[Tunes] = {{"Мелодии", "Tunes", "Melodien"},
              {cmd("Мои мелодии", "My tunes", "Meine Melodien"),
               cmd("Загруженные", "Downloaded", "Geladen"),
               cmd("Композитор", "Composer", "Komponist")}};
  // The changes here and those in menuOrder have to agree. An item may only lead to a menu that
  // the order contains, since build finds addresses through that order.
  if (v == SampleVersion::Next) {
    m[Services] = {{"Сервисы", "Services", "Dienste"},
                   {cmd("Конвертер валют", "Currency converter", "Waehrungsrechner"),
                    cmd("Мировое время", "World time", "Weltzeit"),
                    cmd("Погода", "Weather", "Wetter")}};
    auto &main = m[Main].items;
    // Position 4 lies between Internet (3) and Fun (4), which matches the place of the services
    // menu in menuOrder.
    main.insert(main.begin() + 4, sub("Сервисы", "Services", "Dienste", Services));
    // This removes whichever item stands first, so the link to the games menu has to stay at the
    // head of the Fun list. A link left behind would find the position table's default 0 and lead
    // to the main menu.
    m[Fun].items.erase(m[Fun].items.begin()); // the games menu is gone
  }
  return m;
}

// The menus in address order.
std::vector<int> menuOrder(SampleVersion v) {
  std::vector<int> order;
  // Services itself is the bound, so it is left out here for both versions.
  for (int i = Main; i < Services; ++i)
    if (v == SampleVersion::First || i != Games)
      order.push_back(i);
  // Up to Fun each menu's place in the order equals its index, as Games, the one left out, comes
  // later. Internet is 5, so the insertion goes to place 6, right before Fun.
  if (v == SampleVersion::Next)
    order.insert(order.begin() + Internet + 1, Services);
  return order;
}

// Texts 1..9: the soft-key labels and answers every phone has.
const Words kCommonTexts[] = {
    {"Да", "Yes", "Ja"},
    {"Нет", "No", "Nein"},
    {"Назад", "Back", "Zurueck"},
    {"Выбор", "Select", "Waehlen"},
    {"Меню", "Menu", "Menue"},
    {"Опции", "Options", "Optionen"},
    {"Выход", "Exit", "Ende"},
    {"Отмена", "Cancel", "Abbrechen"},
    {"Сохранить", "Save", "Speichern"},
};
// The next version's texts 10..12, in front of every menu's.
const Words kNewCommonTexts[] = {
    {"Помощь", "Help", "Hilfe"},
    {"Готово", "Done", "Fertig"},
    {"Очистить", "Clear", "Loeschen"},
};

// Commands that no menu offers; the map lists them in [add]. The torch is switched off in
// the firmware (flag byte 0) and its patch list switches it on.
struct HiddenDef {
  const char *name;
  bool enabled;
};
// At most one entry can be disabled: build keeps a single torch address, and makeSampleMap writes
// a patch only for the command at that address.
const HiddenDef kHidden[] = {{"Фонарик", false}, {"Тест дисплея", true}, {"Инженерное меню", true}};

// Works in passes. The first numbers the texts and fixes every menu's address, the next sets the
// depths, and only then are commands placed and item targets filled in, because an item can lead
// to a menu that lies further on. Filler texts come last so that they cannot shift a menu's
// numbers.
Plan build(SampleVersion v) {
  Plan p;
  const bool next = v == SampleVersion::Next;
  p.version = next ? "X100_DEMO_0522" : "X100_DEMO_0521";
  // The first version keeps the values a fresh Plan starts with; only the next version moves them.
  // The key slots move along with keyTables, since they are reached through p.slot.
  if (next) {
    p.textCount = kTextCount + 10;
    p.keyTables = kKeyTables + 0x100;
    p.calendar = kCalendar + 0x40;
    p.wapBrowser = kWapBrowser + 0x40;
    p.phoneMenus = kPhoneMenus + 0x40;
    p.firstCommand = kCommands + 0x40;
    p.mainMenu = kMainMenu + 0x100;
  }
  const auto defs = menuDefs(v);
  const auto order = menuOrder(v);

  // Text 0 has to be pushed first, as a text's number is simply its place in this list. With the
  // nine common texts behind it, the first version's main menu starts at text 10; with three more,
  // the next version's starts at 13.
  p.texts.push_back({"*ERROR*", "*ERROR*", "*ERROR*"});
  for (const auto &w : kCommonTexts)
    p.texts.push_back(w);
  if (next)
    for (const auto &w : kNewCommonTexts)
      p.texts.push_back(w);

  // Menus follow each other record by record from the main menu on. The main menu has no
  // title: a 0x61 record stands between its open record and its list header.
  std::vector<std::size_t> position(MenuCount, 0); // menu index -> place in p.menus
  std::uint32_t at = p.mainMenu;
  for (const int index : order) {
    const auto &def = defs[static_cast<std::size_t>(index)];
    PlannedMenu menu;
    menu.address = at;
    menu.name = def.title.ru;
    // No menu has been stored yet, so this is the head of the order. Its title number is left
    // unset, and writeMenu recognises the main menu by a title of zero; other menus cannot get
    // zero, because text 0 is already taken.
    const bool isMain = p.menus.empty();
    if (!isMain) {
      menu.title = static_cast<std::uint16_t>(p.texts.size());
      p.texts.push_back(def.title);
    }
    // Taken after the title is pushed, so a menu's items directly follow its title. In the first
    // version the main menu's ten items are texts 10 to 19, the phonebook's title is 20 and its
    // items are 21 to 25.
    menu.firstText = static_cast<std::uint16_t>(p.texts.size());
    for (const auto &item : def.items)
      p.texts.push_back(item.words);
    menu.items.resize(def.items.size());
    for (std::size_t k = 0; k < def.items.size(); ++k)
      menu.items[k].text = static_cast<std::uint16_t>(menu.firstText + k);
    // Four records besides the items, 16 bytes each: the main menu's ten items make 14 records, so
    // the phonebook starts 0xE0 further on. The size has to cover what writeMenu puts out, or the
    // following menu would overwrite this one's end.
    at += static_cast<std::uint32_t>(16 * (4 + def.items.size()));
    position[static_cast<std::size_t>(index)] = p.menus.size();
    p.menus.push_back(std::move(menu));
  }
  // Works only for menus in the order, as the others share position 0 with the main menu. The
  // references stay valid because p.menus no longer grows from here on.
  const auto menuOf = [&](int index) -> PlannedMenu & {
    return p.menus[position[static_cast<std::size_t>(index)]];
  };

  // Depth in the map: the main menu's submenus at 0, their submenus at 1.
  for (const auto &item : defs[Main].items)
    if (item.submenu >= 0) {
      // Only two levels are walked. The key menus are reached by no item, so they keep the depth
      // PlannedMenu starts with, and a third level would need another loop.
      menuOf(item.submenu).depth = 0;
      for (const auto &inner : defs[static_cast<std::size_t>(item.submenu)].items)
        if (inner.submenu >= 0)
          menuOf(inner.submenu).depth = 1;
    }

  // A command keeps its id from version to version; the next version's new commands get
  // ids of their own after the first version's.
  std::map<std::string, std::uint16_t> ids;
  std::uint16_t id = 0x10;
  if (next) {
    // Asking for the first plan while the next one is being built does not loop, because the first
    // version's build never takes this branch.
    for (const auto &c : plan(SampleVersion::First).commands)
      ids.emplace(c.name, c.id);
    // Counts distinct names, so it is the next free id only while command names are unique. The
    // first version has 66 commands, ids 0x10 to 0x51, and the currency converter gets 0x52.
    id = static_cast<std::uint16_t>(0x10 + ids.size());
  }
  // Matches by Russian name, so renaming a command in one version gives it a new id. A known name
  // uses up no new number, and the ids of the dropped games stay unused.
  const auto idOf = [&](const std::string &name) {
    const auto known = ids.find(name);
    return known != ids.end() ? known->second : id++;
  };
  // These three have to be the first entries, calendar in front: writeRecords takes the calendar's
  // id from entry 0 and writes ordinary commands from entry 3 on.
  p.commands.push_back({p.calendar, "Календарь", idOf("Календарь"), true, true});
  p.commands.push_back({p.wapBrowser, "Wap браузер", idOf("Wap браузер"), true, true});
  p.commands.push_back({p.phoneMenus, "Меню телефонов", idOf("Меню телефонов"), true, true});
  std::uint32_t nextCommand = p.firstCommand;
  // Places commands at a fixed stride in the order of the calls, so an added or removed item moves
  // all later commands. It returns the address for use as an item's target.
  auto addCommand = [&](const std::string &name, bool enabled, bool listed) {
    p.commands.push_back({nextCommand, name, idOf(name), enabled, listed});
    nextCommand += kCommandStride;
    return p.commands.back().address;
  };

  for (const int index : order) {
    const auto &def = defs[static_cast<std::size_t>(index)];
    PlannedMenu &menu = menuOf(index);
    for (std::size_t k = 0; k < def.items.size(); ++k) {
      const ItemDef &item = def.items[k];
      std::uint32_t target = 0;
      if (item.submenu >= 0)
        target = menuOf(item.submenu).address;
      else if (item.base == Base::Calendar)
        target = p.calendar;
      else if (item.base == Base::Wap)
        target = p.wapBrowser;
      else if (item.base == Base::PhoneMenus)
        target = p.phoneMenus;
      else
        target = addCommand(item.words.ru, true, false);
      // Ordinary commands were added just now, unlisted, since a menu already offers them.
      menu.items[k].target = target;
      // The alarm key slot needs this address, and the item is found by its Russian text, so the
      // string has to change together with the one in menuDefs.
      if (item.words.ru == "Будильник")
        p.alarm = target;
    }
  }
  for (const auto &h : kHidden) {
    const auto address = addCommand(h.name, h.enabled, true);
    if (!h.enabled)
      p.torch = address;
  }

  // Fills up to the text count the header announces; it never shortens the list, so the count has
  // to cover the named texts. The first version names texts 0 to 100, so its filler begins with
  // "Text 101".
  for (auto j = static_cast<int>(p.texts.size()); j < p.textCount; ++j) {
    const std::string n = std::to_string(j);
    p.texts.push_back({"Текст " + n, "Text " + n, "Text " + n});
  }

  // No menu item leads to these four menus; writeKeyTables puts their addresses into the key
  // slots.
  p.menuC = menuOf(Reminders).address;
  p.menuDown = menuOf(Java).address;
  p.menuLeft = menuOf(Messages).address;
  p.menuRight = menuOf(Tunes).address;
  return p;
}

} // namespace

// Each plan is built at its first use and then kept, so the references stay valid. The first plan
// is complete before the next one starts, which build needs when it looks up the earlier ids.
const Plan &plan(SampleVersion v) {
  static const Plan first = build(SampleVersion::First);
  if (v == SampleVersion::First)
    return first;
  static const Plan next = build(SampleVersion::Next);
  return next;
}

// Takes a place in the language list, not a language number, and a place beyond the list reads as
// English. The view points into w, which has to outlive it.
std::string_view textFor(const Words &w, std::size_t listPosition) {
  const std::uint8_t language = listPosition < kListedCount ? kListedLanguages[listPosition] : 1;
  switch (language) {
  case 0:
    return w.de;
  case 4:
    return w.ru;
  default:
    return w.en; // English, and the Dutch and Polish texts that reuse it
  }
}

} // namespace tirvol::sample
