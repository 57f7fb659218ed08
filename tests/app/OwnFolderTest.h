#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/platform/Application.h"

// A test in a folder of its own, made the current one (the windows keep their settings files and
// read the generator table there), with every message the program would show collected.
class OwnFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Previous = QDir::currentPath();
        QDir::setCurrent(Folder.path());
        App()->SetExceptionDisplay([this](const QString& message) { Errors << message; });
    }

    void TearDown() override
    {
        App()->SetExceptionDisplay(nullptr);
        QDir::setCurrent(Previous);
    }

    static Platform::Application* App()
    {
        return qobject_cast<Platform::Application*>(QCoreApplication::instance());
    }

    QTemporaryDir Folder;
    QString Previous;
    QStringList Errors;
};
