/*
 * Gives each connection state a fixed log name of the form "ConnectionStatus.<state>". The empty
 * return after the switch covers a value outside the four enumerators.
 */
#include "app/services/connection_status.h"

QString toString(ConnectionStatus status) {
    switch (status) {
        case ConnectionStatus::disconnected:
            return QStringLiteral("ConnectionStatus.disconnected");
        case ConnectionStatus::connecting:
            return QStringLiteral("ConnectionStatus.connecting");
        case ConnectionStatus::connected:
            return QStringLiteral("ConnectionStatus.connected");
        case ConnectionStatus::reconnecting:
            return QStringLiteral("ConnectionStatus.reconnecting");
    }
    return {};
}
