#pragma once
// The control panel, the app's main window: the parameters of a run in seven lists and
// seven fixed edit boxes, the two institution check boxes, the buttons that start, stop,
// slow down and speed up a run, and the progress bar with its scale.
#include "Form.h"
#include "GenerationStep.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QObject;

namespace vantorel::ui {

class ProgressBar;

class TForm1 : public Form {
 public:
  TForm1();

  // The controls, owned by the form; the layout is in Vantorel1Layout.cpp.
  QPushButton* SpeedButton1;  // Run Simulation
  QPushButton* SpeedButton2;  // Close All
  QPushButton* SpeedButton3;  // Stop Running
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label6;
  QLabel* Label7;
  QPushButton* SpeedButton4;  // Ready
  QLabel* Label8;
  QLabel* lbl4;
  QLabel* lbl2;
  QLabel* lbl1;
  QLabel* lbl3;
  QPushButton* SpeedButton5;  // Slow Motion
  QPushButton* SpeedButton6;  // Normal Speed
  QLabel* Label5;
  QLabel* Label13;
  QLabel* Label14;
  QLabel* Label16;
  QLabel* Label15;
  QLabel* Label17;
  QLabel* Label4;
  QLabel* Label18;
  QLabel* Label19;
  QLabel* Label20;
  QLabel* Label21;
  QLineEdit* txtNumOfGroup;
  QLineEdit* txtGamesPerGeneration;
  QLineEdit* txtRound;
  ProgressBar* ProgressBar1;
  QLineEdit* txtB;
  QLineEdit* txtC;
  QLineEdit* txtOmega;
  QCheckBox* cbxSegregation;
  QCheckBox* cbxTax;
  QLineEdit* txtBaseLine;
  QComboBox* cbxNumAgent;
  QComboBox* cbxCostSeg;
  QComboBox* cbxCostTax;
  QComboBox* cbxMig;
  QComboBox* cbxMu;
  QComboBox* cbxSeed;
  QComboBox* cbxKappa;
  QPushButton* Button1;  // Default Values

  // The click handlers, each bound to the control of the same name.
  void SpeedButton2Click(QObject* sender);  // Close All
  void SpeedButton3Click(QObject* sender);  // Stop Running
  void SpeedButton5Click(QObject* sender);  // Slow Motion
  void SpeedButton6Click(QObject* sender);  // Normal Speed
  void SpeedButton1Click(QObject* sender);  // Run Simulation
  void SpeedButton4Click(QObject* sender);  // Ready
  void Button1Click(QObject* sender);       // Default Values

  // The institutions as the two check boxes stand now.
  Switches InstitutionSwitches() const;

 protected:
  // Closing the panel ends the application once control is back in its event loop. The
  // panel stays on screen and working until then, so a run in progress goes on to its end.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void BindHandlers();
};

extern TForm1* Form1;

}  // namespace vantorel::ui
