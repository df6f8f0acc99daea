<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
        <translation>确定</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>全部保存</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>Yes to All</source>
        <translation>全部是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>No to All</source>
        <translation>全部否</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>恢复默认</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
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
        <translation>正在初始化...</translation>
    </message>
    <message>
        <source> (Beta Version %1)</source>
        <translation> (测试版 %1)</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>皮肤</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Learn Help</source>
        <translation>学习帮助</translation>
    </message>
    <message>
        <source>Official Website</source>
        <translation>官方网站</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Choose Font...</source>
        <translation>选择字体...</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <translation>恢复默认</translation>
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
        <translation>随机皮肤</translation>
    </message>
</context>
<context>
    <name>TovSkin</name>
    <message>
        <source>Default Skin</source>
        <translation>默认皮肤</translation>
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
        <translation>关闭</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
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
        <translation>数据库文件有误，确定要重新创建吗？</translation>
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
        <translation type="unfinished">忽略</translation>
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
        <translation>日志</translation>
    </message>
    <message>
        <source>Clear Log</source>
        <translation>清除日志</translation>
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
        <translation>返回</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>首页</translation>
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
        <translation type="unfinished">取消</translation>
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
        <translation type="unfinished">取消</translation>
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
        <translation type="unfinished">关闭</translation>
    </message>
</context>
</TS>
