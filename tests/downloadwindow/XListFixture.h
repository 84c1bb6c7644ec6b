#pragma once

// A download window shown with its list open on an X server, for tests that drive the list
// with a real pointer (XTEST); they skip where no X server or XTEST is there.
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/ui/ListBox.h"
#include "support/RunUntil.h"
#include "support/XTestPointer.h"

template <class W>
class XListFixture : public WindowFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server could start";
    if (!mouse_.Ok()) GTEST_SKIP() << "no XTEST (libXtst) for the pointer";
    WindowFixture::SetUp();
  }

  pf::Ref<W> Shown(int left) {
    auto w = pf::NewWindow<W>();
    w->DisclosureTriangle1->SetValue(true);
    w->SetLeft(left);
    w->SetTop(40);
    w->Show();
    EXPECT_TRUE(test::RunUntil([&] { return w->TopWidget()->windowHandle()->isExposed(); }));
    return w;
  }
  static QAbstractItemView& View(pf::ListBox& l) {
    return *static_cast<QAbstractItemView*>(l.Widget());
  }

  test::XTestPointer mouse_;
};
