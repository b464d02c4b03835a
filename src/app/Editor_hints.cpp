// The hints of the status bar's second panel, shown while the pointer is over a control.
#include "app/Editor.h"

namespace tirvol {

void Editor::hintCheck1() {
  form.status[1] = "Позволяет разместить меню внутри бина, т.е. сделать универсальный патч";
}
void Editor::hintCommand1() {
  form.status[1] = "Сохранение вашего меню в формате Dif файла или всего бина.";
}
void Editor::hintImage2() {
  form.status[1] = "В прошивке есть код изменённый в Quillan или этой программой";
}
void Editor::hintBackground() { form.status[1].clear(); }
void Editor::hintLmenu() { form.status[1] = "Исправьте, если необходимо названия пунктов"; }
void Editor::hintTMenu(const Node *node) {
  if (!node || node->key.size() < 2) {
    form.status[1].clear();
    return;
  }
  if (node->key[0] == 'm' || node->key[0] == 'p')
    form.status[1] = "Это можно добавить в качестве пункта меню";
}

} // namespace tirvol
