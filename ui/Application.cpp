#include "Application.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <exception>

#include "MessagePresenter.h"
#include "Vantorel1.h"
#include "Vantorel2.h"
#include "Vantorel3.h"

namespace vantorel::ui {

namespace {

// The app's icon: the three traces on white.
QIcon TraceIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto trace = [&painter](QColor color, std::initializer_list<QPointF> points) {
    painter.setPen(QPen(color, 3));
    QPointF previous = *points.begin();
    for (const QPointF& point : points) {
      painter.drawLine(previous, point);
      previous = point;
    }
  };
  trace(QColor(0, 128, 0), {{2, 26}, {12, 24}, {20, 14}, {30, 12}});
  trace(QColor(230, 200, 0), {{2, 20}, {10, 22}, {18, 18}, {30, 20}});
  trace(QColor(0, 0, 255), {{2, 28}, {10, 18}, {18, 8}, {30, 4}});
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Only the panel ends the application: closing the chart window merely hides it.
  setQuitOnLastWindowClosed(false);
  setWindowIcon(TraceIcon());
}

Application::~Application() { DestroyForms(); }

void Application::CreateForms() {
  Form1 = new TForm1;
  Form2 = new TForm2;
  Form3 = new TForm3;
}

void Application::DestroyForms() {
  delete Form3;
  Form3 = nullptr;
  delete Form2;
  Form2 = nullptr;
  delete Form1;
  Form1 = nullptr;
}

void Application::ShowException(const QString& message) { Presenter().ShowError(message); }

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowException(QString());
  }
  return false;
}

}  // namespace vantorel::ui
