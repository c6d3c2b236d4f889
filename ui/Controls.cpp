/*
 * Builds the widgets as children of the given parent, so that Qt deletes them with it. Each maker
 * creates the bare widget, passes it through one template that names and places it, and then sets
 * what its kind needs. Labels and lists take a further step: a label is resized to its caption,
 * and a list keeps its picked index in step with what is typed.
 */
#include "Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "PanelLists.h"
#include "ProgressBar.h"

namespace vantorel::ui {

namespace {

// Hands the widget back under its own type, so that a maker can go on setting it up or return it
// at once.
template <typename Widget>
Widget* Placed(Widget* widget, const char* name, Place place) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(place.left, place.top, place.width, place.height);
  return widget;
}

}  // namespace

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, Place place) {
  QLabel* label = Placed(new QLabel(parent), name, place);
  SetCaption(label, caption);
  return label;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, Place place, const QFont& font) {
  QLabel* label = Placed(new QLabel(parent), name, place);
  // The font goes on before the caption, because SetCaption takes the size from the size hint,
  // which depends on the font.
  label->setFont(font);
  SetCaption(label, caption);
  return label;
}

void SetCaption(QLabel* label, const QString& caption) {
  label->setText(caption);
  // The width follows the caption, but the height only grows: a label placed 13 high with a hint
  // of 16 becomes 16 high, while one placed 16 high with a hint of 13 stays at 16.
  label->resize(label->sizeHint().width(), std::max(label->height(), label->sizeHint().height()));
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, Place place) {
  QLineEdit* edit = Placed(new QLineEdit(text, parent), name, place);
  edit->setEnabled(false);
  return edit;
}

QComboBox* MakeList(QWidget* parent, const PanelList& items, const QString& text, Place place) {
  QComboBox* list = Placed(new QComboBox(parent), items.name, place);
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);
  // The completer an editable combo box has by default could finish a typed text into an item the
  // user did not type in full.
  list->setCompleter(nullptr);
  for (const char* item : items.items) list->addItem(QString::fromLatin1(item));
  // The first item added to an empty combo box becomes the current one, so the pick is undone
  // before `text` is shown.
  list->setCurrentIndex(-1);
  list->setEditText(text);
  QObject::connect(list->lineEdit(), &QLineEdit::textEdited, list, [list](const QString& typed) {
    const int index = list->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index == list->currentIndex()) return;
    const int cursor = list->lineEdit()->cursorPosition();
    list->setCurrentIndex(index);
    // Changing the index rewrites the edit line, and index -1 empties it. If the items hold 0.1
    // but not 0.15, typing the 5 moves the index to -1, so the typed text and the cursor have to
    // be put back.
    const QSignalBlocker quiet(list->lineEdit());
    list->setEditText(typed);
    list->lineEdit()->setCursorPosition(cursor);
  });
  return list;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption, Place place) {
  return Placed(new QCheckBox(caption, parent), name, place);
}

QPushButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& caption, Place place, bool enabled) {
  QPushButton* button = Placed(new QPushButton(caption, parent), name, place);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  button->setEnabled(enabled);
  return button;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, Place place) {
  QPushButton* button = Placed(new QPushButton(caption, parent), name, place);
  button->setAutoDefault(false);
  return button;
}

ProgressBar* MakeProgressBar(QWidget* parent, const char* name, Place place) {
  return Placed(new ProgressBar(parent), name, place);
}

}  // namespace vantorel::ui
