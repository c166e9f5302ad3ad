// The settings editor: the user's session files in the configuration
// directory on one side, the pages of the one shown on the other.
//
// Every switch of the selected entry writes the entry left to its file;
// "Apply" and "Connect" also write the entry shown. The dialog owns the
// dictionaries of its list: the caller copies selectedConfig() before the
// dialog goes away.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QValidator>
#include <QWheelEvent>

#include <memory>
#include <vector>

class KelDict;
class KelKeyGen;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
struct app_s;

// One palette entry of a colour grid: a filled rectangle of its colour; the
// checked one is drawn inside a black rounded frame.
class KelColorButton : public QAbstractButton {
    Q_OBJECT
public:
    // `colorref` is 0x00BBGGRR.
    KelColorButton(unsigned colorref, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(22, 22); }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor _color;
};

// The pages' tab bar: the mouse wheel does not flip pages.
class KelTabBar : public QTabBar {
    Q_OBJECT
public:
    using QTabBar::QTabBar;

protected:
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

class KelTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit KelTabWidget(QWidget* parent = nullptr);
};

// Refuses text the session file writer would refuse for `key` (line
// breaks, "{", a line too long), so a field never holds what cannot be saved.
class KelFieldValidator : public QValidator {
    Q_OBJECT
public:
    KelFieldValidator(const char* key, QObject* parent) : QValidator(parent), _key(key) {}
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    static bool acceptable(const char* key, const QString& text);

private:
    const char* _key;
};

class KelKCFEdit : public QDialog {
    Q_OBJECT
public:
    enum Result { Connect = -1, Cancel = 0, Apply = 1 };

    explicit KelKCFEdit(app_s* app, QWidget* parent = nullptr);
    ~KelKCFEdit() override;

    // The configuration shown last; owned by the dialog.
    KelDict* selectedConfig() const { return _dict; }

    // The page shown when the dialog was last closed; the next one opens on it.
    static int lastTab;

    // Emulation list: names and `emulate` values, in list order.
    static const QStringList& emulationNames();
    static const std::vector<int>& emulationNumbers();
    static constexpr int kEmulate3270 = 25;
    static constexpr int kEmulateLinux = 11;
    // Emulations a local shell can use; choosing "Local" keeps these.
    static bool isLocalEmulation(int emulate);

    // The widgets, for the pages and for tests.
    struct Ui {
        QListWidget* configList;
        QPushButton *addButton, *deleteButton, *defaultButton;
        KelTabWidget* tabs;
        QPushButton *connectButton, *applyButton, *cancelButton;
        QLabel* cancelNote;
        // Connection
        QRadioButton *localButton, *telnetButton, *sslButton, *sshButton;
        QLineEdit* hostEdit;
        QLabel* portLabel;
        QSpinBox* portSpin;
        QLineEdit* userEdit;
        QCheckBox* usePubCheck;
        QLineEdit* titleEdit;
        QCheckBox* closeDiscCheck;
        QLabel* tlsNote;
        // Emulation
        QComboBox* emulationCombo;
        QLabel* termTypeLabel;
        QLineEdit* termTypeEdit;
        QLabel *linesLabel, *colsLabel;
        QSpinBox *linesSpin, *colsSpin;
        QCheckBox* vextendCheck;
        QLabel* fontSizeLabel;
        QSpinBox* fontSizeSpin;
        QComboBox* codepageCombo;
        QCheckBox *bsdelCheck, *utf8Check;
        QComboBox* keyboardCombo;
        QCheckBox* showKeyboardCheck;
        QLabel* ibmLabel;
        QComboBox* ibmCombo;
        QCheckBox* extAttrCheck;
        QLabel* hostCodepageLabel;
        QComboBox* hostCodepageCombo;  // 3270 host code pages (`cp3270`)
        // Attributes
        QFrame *fgFrame, *bgFrame, *boldFrame, *cursorFrame;
        // Printing
        QComboBox* printerCombo;
        QRadioButton *destPrinter, *destFile, *destIgnore;
        QLineEdit* printFileEdit;
        QPushButton* browseButton;
        QRadioButton *appendButton, *overwriteButton;
        QCheckBox* spoolCheck;
        QRadioButton *keyPressButton, *timeoutButton;
        QSpinBox* timeoutSpin;
        QSpinBox *pageRowsSpin, *pageColsSpin;
        // SSH Files
        QLineEdit* sshDirEdit;
        QPushButton* sshDirButton;
        QLineEdit* sshKeyEdit;
        QPushButton* sshKeyButton;
        QCheckBox* useAuthCheck;
        // SSH Keys
        QComboBox* keySizeCombo;
        QRadioButton *rsaButton, *dsaButton;
        QLabel* dsaNote;
        QLineEdit *passEdit, *pass2Edit;
        QLabel* storeAsLabel;
        QPushButton* generateButton;
        QProgressBar* progress;
    } ui{};

    // Labels of the list (plain and rich text).
    static QString getConfigName(const KelDict* d);
    QString getFancyConfigName(KelDict* d, bool highlighted) const;
    QString getUniqueConnectionName() const;
    QString getSSHConfigDir() const;
    QString getSSHPublicKey() const;

    int configCount() const { return static_cast<int>(_configList.size()); }
    KelDict* configAt(int row) const;
    bool isGenerating() const;

    void showConfig(KelDict* d);
    void saveDict(KelDict* d);
    void setEmulation(int n);
    int getEmulation() const;
    static QString emulationNameFromNumber(int n);

public slots:
    void done(int r) override;

private slots:
    void conntypeChanged();
    void emulationChanged(int);
    void vextend();
    void configChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void addConfig();
    void deleteConfig();
    void defaultConfig();
    void applyAndClose();
    void cancelAndClose();
    void connectAndClose();
    void printerSelected(int index);
    void destinationSelected();
    void spoolSelected(bool);
    void selectPrintFile();
    void selectSSHDir();
    void selectSSHKey();
    void updateStoreAs();
    void generate();
    void genTimer();
    void tabChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildWidgets();
    QWidget* buildConnectionPage();
    QWidget* buildEmulationPage();
    QWidget* buildAttributesPage();
    QWidget* buildPrintingPage();
    QWidget* buildSSHFilesPage();
    QWidget* buildSSHKeysPage();
    void fillColorFrame(QFrame* frame, QButtonGroup* group);
    static void setGroupColor(QButtonGroup* group, int value);
    static int getGroupColor(QButtonGroup* group);
    void loadCodepages();
    void loadKeyboards();
    void loadAllConfigs(KelDict* current);
    void addDictToList(std::unique_ptr<KelDict> d);
    void relabel(int row, bool highlighted);
    void updatePrinterPage(int index);
    void savePrinterPage(KelDict* d);
    void setGenerating(bool on);
    void writeConfig(KelDict* d);
    bool pathAcceptable(const char* key, const QString& path);

    QString _configDir;
    QTimer* _genTimer = nullptr;
    KelKeyGen* _keyGen = nullptr;
    app_s* _app;
    KelDict* _dict = nullptr;
    QButtonGroup *_fgGroup, *_bgGroup, *_boldGroup, *_cursorGroup;
    QButtonGroup *_connGroup, *_destGroup;
    std::vector<std::unique_ptr<KelDict>> _configList;
    int _currentPrinterPage = 0;
    bool _loading = false;  // showConfig is filling the widgets
};
