#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

namespace progtest {

template <class R>
R OnUi(std::function<R()> fn, double seconds)
{
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> result = promise->get_future();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [fn = std::move(fn), promise] { promise->set_value(fn()); },
        Qt::QueuedConnection);
    if (result.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) {
        ADD_FAILURE() << "the GUI thread did not answer within " << seconds << " s";
        return R();
    }
    return result.get();
}

}  // namespace progtest
