// The application object's last-resort handling of what an event handler raises.
#include <gtest/gtest.h>

#include <ostream>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <functional>
#include <stdexcept>

#include "PanelFixture.h"

namespace vantorel::ui::testing {
namespace {

// Raises from inside a QObject's event handler and checks what reaches the presenter. Raiser runs
// its case's function on a User event sent through QCoreApplication::sendEvent, and the text of
// what was thrown is expected in the errors of the RecordingPresenter installed by SetPresenter.
// Each RaiseCase makes one instance of the test.
class Raiser : public QObject {
 public:
  explicit Raiser(std::function<void()> raise) : raise_(std::move(raise)) {}
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) raise_();
    return QObject::event(e);
  }

 private:
  std::function<void()> raise_;
};

struct RaiseCase {
  const char* name;
  std::function<void()> raise;
  const char* shown;
};
// GoogleTest finds this by argument lookup and prints the name for a failing case.
void PrintTo(const RaiseCase& c, std::ostream* os) { *os << c.name; }

class ErrorBoxTest : public ::testing::TestWithParam<RaiseCase> {};

TEST_P(ErrorBoxTest, WhatAHandlerRaisesIsShownInTheErrorBoxAndEventsGoOn) {
  RecordingPresenter presenter;
  MessagePresenter* previous = SetPresenter(&presenter);
  Raiser raiser(GetParam().raise);
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&raiser, &event);
  // The second send shows that delivery still works after the first raise, hence two errors below.
  QCoreApplication::sendEvent(&raiser, &event);
  // The recording presenter is a local, so the previous one goes back before an ASSERT can leave
  // the test early.
  SetPresenter(previous);
  ASSERT_EQ(presenter.errors.size(), 2u);
  EXPECT_EQ(presenter.errors[0], QString::fromLatin1(GetParam().shown));
  EXPECT_TRUE(presenter.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Application, ErrorBoxTest,
                         ::testing::Values(RaiseCase{"StandardException",
                                                     [] { throw std::runtime_error("out of range"); }, "out of range"},
                                           RaiseCase{"AnythingElse", [] { throw 42; }, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantorel::ui::testing
