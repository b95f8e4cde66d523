// Widget lookup in window tests: a child found by its object name, as the forms name their controls.
#pragma once

#include <QObject>
#include <gtest/gtest.h>

// The child of Parent named Name, of type T; a test failure, and nullptr, when there is none.
template <class T>
T* FindNamed(const QObject& Parent, const char* Name)
{
    T* Control = Parent.findChild<T*>(Name);
    EXPECT_NE(Control, nullptr) << Name;
    return Control;
}
