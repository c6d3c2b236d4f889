#pragma once
// Makers of the panel's kinds of control, each placed at its stored client position and
// size and named, so that it can be found by its name.
#include <QString>

class QCheckBox;
class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vantorel::ui {

class ProgressBar;
struct PanelList;

struct Place {
  int left;
  int top;
  int width;
  int height;
};

// A label sizes itself to its caption, keeping its position; `SetCaption` keeps it so.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, Place place);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, Place place, const QFont& font);
void SetCaption(QLabel* label, const QString& caption);

// An edit box that shows a fixed text; the panel's edit boxes are all disabled.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, Place place);

// An editable drop-down list that shows `text` until an item is picked. Only the index of
// the picked item counts: typing an item's exact text picks it, any other text leaves the
// list with no item picked.
QComboBox* MakeList(QWidget* parent, const PanelList& list, const QString& text, Place place);

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption, Place place);

// A speed button acts on a click but never takes the keyboard focus, so pressing one
// leaves the focus where it was.
QPushButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& caption, Place place, bool enabled);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, Place place);

ProgressBar* MakeProgressBar(QWidget* parent, const char* name, Place place);

}  // namespace vantorel::ui
