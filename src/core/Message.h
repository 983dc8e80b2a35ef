#pragma once
// A string message: the currency of post_message, of every layer's PostMessage and of every
// control's ReceiveMessage. The command says what to do, the message carries its argument.

#include <string>
#include <utility>

struct Message {
    std::string command;
    std::string message;

    Message() = default;
    Message(std::string command_, std::string message_) : command(std::move(command_)), message(std::move(message_)) {}

    // True when the command equals the text exactly (the message is not looked at).
    bool compare(const std::string& command_) const { return command == command_; }
    // True when the command equals the first text and the message the second.
    bool compare(const std::string& command_, const std::string& message_) const {
        return command == command_ && message == message_;
    }
};
