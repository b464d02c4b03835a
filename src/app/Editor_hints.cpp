// The hints of the status bar's second panel, shown while the pointer is over a control.
#include "app/Editor.h"

#include "menus/kinds.h"

namespace tirvol {

void Editor::hint(Control control) {
  switch (control) {
  case Control::InsideCheck:
    form.status[1] = "Позволяет разместить меню внутри бина, т.е. сделать универсальный патч";
    return;
  case Control::SaveButton:
    form.status[1] = "Сохранение вашего меню в формате Dif файла или всего бина.";
    return;
  case Control::AddedBlocks:
    form.status[1] = "В прошивке есть код изменённый в Quillan или этой программой";
    return;
  case Control::KeyTree:
    form.status[1] = "Исправьте, если необходимо названия пунктов";
    return;
  case Control::Background:
    form.status[1].clear();
    return;
  }
}
void Editor::hintTMenu(const Node *node, const Node *target) {
  if (!canAdd(node)) {
    form.status[1].clear();
    return;
  }
  // The hint promises nothing the double-click then refuses: a resource that the key tree
  // lists already, or that target's menu leads to already, says so instead.
  const Node *where = target != nullptr ? target : model.lmenu.find(itemKeyFor(*node));
  if (where != nullptr) {
    if (Outcome refusal = canAdd(node, where); !refusal) {
      form.status[1] = refusal.text;
      return;
    }
  }
  form.status[1] = "Это можно добавить в качестве пункта меню";
}

} // namespace tirvol
