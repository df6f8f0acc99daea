<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>AudioPlayer</name>
    <message>
        <source>voice file not exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel loop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>loop</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChoiceView</name>
    <message>
        <source>right answer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DictDelegate</name>
    <message>
        <source>Add to notebook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete from notebook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unselect All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Item</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageFrame</name>
    <message>
        <source>hotKey: Ctrl + PageUp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hotKey: Ctrl + PageDown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LearnSheet</name>
    <message>
        <source>Need online to learn this krecord!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>comments</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NormalQuestion</name>
    <message>
        <source>hotKey: R/r</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlaySheet</name>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDialogButtonBox2222</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>すべて保存</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>Yes to All</source>
        <translation>すべてはい</translation>
    </message>
    <message>
        <source>No</source>
        <translation>いいえ</translation>
    </message>
    <message>
        <source>No to All</source>
        <translation>すべていいえ</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>無視</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>破棄</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>既定値に戻す</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>閉じる(&amp;C)</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QuestionBase</name>
    <message>
        <source>Click here to hide the answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hotKey: space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hotKey: Ctrl+R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hotKey: R/r</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>question type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>set qtype and answer to question.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>remember</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>notebook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatically set the type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always use multiple choice questions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always use the form of Questions and Answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always use listening form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always use listening choice form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always use dictation form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatically question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always question to answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always answer to question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>added to mems.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>removed from notebook.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>added to notebook.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QuestionNotes</name>
    <message>
        <source>dict answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mem methord</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>illustrative sentence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>notes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ThumbnailList</name>
    <message>
        <source>previous page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>next page</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TovMainWindow</name>
    <message>
        <source>Initializing...</source>
        <translation>初期化しています...</translation>
    </message>
    <message>
        <source> (Beta Version %1)</source>
        <translation> (ベータ版 %1)</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>スキン</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Learn Help</source>
        <translation>学習ヘルプ</translation>
    </message>
    <message>
        <source>Official Website</source>
        <translation>公式サイト</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>フォント</translation>
    </message>
    <message>
        <source>Choose Font...</source>
        <translation>フォントを選択...</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <translation>既定に戻す</translation>
    </message>
    <message>
        <source>Extra Large</source>
        <translation>特大</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>大</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Samll</source>
        <translation>小</translation>
    </message>
    <message>
        <source>Extra Small</source>
        <translation>特小</translation>
    </message>
    <message>
        <source>randomized skin</source>
        <translation>ランダムなスキン</translation>
    </message>
</context>
<context>
    <name>TovSkin</name>
    <message>
        <source>Default Skin</source>
        <translation>既定のスキン</translation>
    </message>
</context>
<context>
    <name>TovTitleBar</name>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
</context>
<context>
    <name>VokBookListSheet</name>
    <message>
        <source>Notebook</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VokBooks</name>
    <message>
        <source>Author:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Item count:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub books:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VokDataMigrate</name>
    <message>
        <source>migrate mems data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>migrate favbooks data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>migrate usedbooks data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>migrate user data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>migrate memstat data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The old database cannot be opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user database cannot be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy cannot be committed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read from the old database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read from the old database: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>migrate mems data(%1/%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is missing from the user database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>userprefs cannot be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mem sync time cannot be stored.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VokDatabase</name>
    <message>
        <source>The database file is wrong, Are you sure to recreate it?</source>
        <translation>データベースファイルが正しくありません。作り直しますか？</translation>
    </message>
</context>
<context>
    <name>VokKbases</name>
    <message>
        <source>Learning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Almost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Known</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tobe remember</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NoLearned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation type="unfinished">無視</translation>
    </message>
    <message>
        <source>Emphasis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VokKrecordView</name>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>added to notebook.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>removed from notebook.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VokLogSheet</name>
    <message>
        <source>log view</source>
        <translation>ログ</translation>
    </message>
    <message>
        <source>Clear Log</source>
        <translation>ログを消去</translation>
    </message>
</context>
<context>
    <name>VokMigrateProgress</name>
    <message>
        <source>begin migrate data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data of the previous version could not be migrated; it is kept and will be tried again at the next login.
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VokSheet</name>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>ホーム</translation>
    </message>
</context>
<context>
    <name>VokUsers</name>
    <message>
        <source>Normal User</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orviUpdateWindow</name>
    <message>
        <source>Remind Me Later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re-download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished">キャンセル</translation>
    </message>
    <message>
        <source>High</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Medium</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to connect Network, please check your device and Network connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find new version,update or not?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importance:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The current version you are using is the latest one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The latest update is already downloaded on your computer: Update Package: %1, Importance: %2.
Please choose to directly install or re-download the update. Clicking &quot;Cancel&quot; button will exit the update wizard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Wizard</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orviUpdateWindowClass</name>
    <message>
        <source>orviUpdateWindow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re-download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished">キャンセル</translation>
    </message>
</context>
<context>
    <name>orvicheckupdate</name>
    <message>
        <source>Check for Updates</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvicheckupdateClass</name>
    <message>
        <source>orvicheckupdate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished">閉じる</translation>
    </message>
</context>
</TS>
