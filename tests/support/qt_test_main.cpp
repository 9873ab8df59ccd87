// GoogleTest main with a Qt core application: serial-port notifications need its event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/private_lock_dir.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const PrivateLockDir locks;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
