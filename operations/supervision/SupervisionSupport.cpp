/*
 * Reads whole small files as text or as a number, and keeps a locked list of helper threads that
 * JoinAll empties and waits for.
 */
#include "operations/supervision/SupervisionSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string ReadSmallFile(const std::string& folder, const std::string& name)
{
    // Folder and name are joined as they are, so the folder must end with its separator.
    std::ifstream in(folder + name, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int ReadFileInt(const std::string& folder, const std::string& name)
{
    return std::atoi(ReadSmallFile(folder, name).c_str());
}

void HelperThreads::Start(std::function<void()> body)
{
    std::lock_guard<std::mutex> hold(lock_);
    threads_.emplace_back(std::move(body));
}

void HelperThreads::JoinAll()
{
    // The list is swapped out under the lock and joined without it, so a helper that calls Start
    // meanwhile cannot deadlock with this wait.
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(lock_);
        threads.swap(threads_);
    }
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
}
