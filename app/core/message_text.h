// A message as every JSON text of the tool keeps it (the journal, --json
// output, the plan): its final line breaks dropped. The system's texts keep
// theirs where they are printed.
#pragma once

#include <string>
#include <vector>

inline std::string messageText(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

inline std::vector<std::string> messageTexts(const std::vector<std::string> &messages) {
    std::vector<std::string> out;
    out.reserve(messages.size());
    for (const std::string &message : messages)
        out.push_back(messageText(message));
    return out;
}
