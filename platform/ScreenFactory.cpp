/*
 * Keeps a maker function per identifier and runs it anew for each create().
 */
#include "platform/ScreenFactory.h"

namespace vq::platform {

void ScreenFactory::add(const QString &identifier, Maker maker)
{
    // Adding an identifier again replaces its earlier maker.
    m_makers.insert(identifier, std::move(maker));
}

bool ScreenFactory::contains(const QString &identifier) const
{
    return m_makers.contains(identifier);
}

std::unique_ptr<Screen> ScreenFactory::create(const QString &identifier) const
{
    const auto maker = m_makers.constFind(identifier);
    return maker == m_makers.cend() ? nullptr : (*maker)();
}

} // namespace vq::platform
