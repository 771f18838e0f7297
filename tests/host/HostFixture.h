/*
 * Gives each test a fresh test database and installs a message responder that records every
 * request and returns `answer`. It then loads the module and synchronises it with that database's
 * connection, and TearDown undoes these steps in reverse order.
 */
#pragma once

#include "host/Module.h"
#include "platform/core/Messages.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

// A synchronised module over a fresh database; messages are recorded and answered.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<TestDatabase>();
        msg::setResponder([this](const msg::Request &r) {
            messages.push_back(r);
            return answer;
        });
        module::Load();
        module::DBSync(database->connectionName());
    }
    void TearDown() override {
        module::Exit();
        msg::setResponder(nullptr);
        database.reset();
    }

    std::unique_ptr<TestDatabase> database;
    std::vector<msg::Request> messages;
    msg::Button answer = msg::Button::Ok;
};
