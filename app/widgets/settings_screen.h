#pragma once

#include "app/models/app_config.h"
#include "app/theme/app_theme.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class PlatformAppearance;
class QComboBox;
class QLineEdit;
class TextLabel;
class ToggleSwitch;

// The form in which the user edits the configuration: Quick Setup, the four connection
// fields, the theme, the behaviour on incoming calls. It edits its own copy and leaves
// only through its two callbacks: "Save" hands the edited configuration to onSave,
// "Cancel" and the close button call onClose. Its colours follow the desktop's dark or
// light appearance (not the configured theme), at once when that changes, and its accent
// is the standard one, whatever accent the configuration holds.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    // `onSave` runs synchronously and throws (std::exception) when the configuration could
    // not be stored; the screen then stays as it is and shows the reason. On success the
    // owner may destroy the screen (deferred); the screen touches nothing of itself after
    // a successful onSave.
    SettingsScreen(const AppConfig& config, std::function<void(const AppConfig&)> onSave,
                   std::function<void()> onClose, PlatformAppearance& appearance,
                   QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // The appearance the screen draws with now.
    AppTheme theme() const;

private:
    // One choice of a dropdown: what it shows and the value it stands for.
    struct DropdownItem {
        QString label;
        QVariant value;
    };

    QWidget* _buildHeader();
    QWidget* _buildBody();
    QWidget* _buildFooter();
    TextLabel* _buildSectionTitle(const QString& title);
    QWidget* _buildTextField(QLineEdit* field, const QString& label, const QString& hint,
                             bool obscure = false);
    QWidget* _buildDropdown(const QString& label, const QString& objectName,
                            const QList<DropdownItem>& items, const QVariant& current,
                            std::function<void(const QVariant&)> store);
    QWidget* _buildSwitch();

    void _applyConfigCode();
    void _save();
    void _showSaveError(const std::optional<QString>& reason);
    // Restyles every part in the current appearance.
    void _applyTheme();
    // Called by _applyTheme; each builder registers how its parts take a theme.
    void _onTheme(std::function<void(const AppTheme&)> restyle);

    AppConfig _config;
    std::function<void(const AppConfig&)> _onSave;
    std::function<void()> _onClose;
    PlatformAppearance& _appearance;

    QLineEdit* _apiBaseUrlController;
    QLineEdit* _apiKeyController;
    QLineEdit* _wsUrlController;
    QLineEdit* _extensionController;
    QLineEdit* _configCodeController;
    QString _theme;
    bool _autoPopup;
    qint64 _popupDuration;
    CallAlertMode _callAlertMode;
    // The message of the last Quick Setup apply, an error's or the success's; hidden until
    // the first apply.
    QWidget* _configStatusRow = nullptr;
    TextLabel* _configStatus = nullptr;
    QWidget* _saveErrorRow = nullptr;
    TextLabel* _saveError = nullptr;
    QList<std::function<void(const AppTheme&)>> _restylers;
};
