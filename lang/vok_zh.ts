<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>Please visit &lt;a href=&quot;#&quot;&gt;%1&lt;/a&gt; to get more.</source>
        <translation>请访问 &lt;a href=&quot;#&quot;&gt;%1&lt;/a&gt; 了解更多。</translation>
    </message>
    <message>
        <source>Please visit &lt;a href=&quot;#&quot;&gt;here&lt;/a&gt; to feedback.</source>
        <translation>请点击&lt;a href=&quot;#&quot;&gt;这里&lt;/a&gt;反馈意见。</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>意见反馈</translation>
    </message>
</context>
<context>
    <name>AskForRecoverPasswordSheet</name>
    <message>
        <source>Recover Password</source>
        <translation>找回密码</translation>
    </message>
    <message>
        <source>Please input email, you will receive a mail.</source>
        <translation>请输入邮箱，您将收到一封邮件。</translation>
    </message>
    <message>
        <source>If you received email, please click &lt;a href=&quot;#&quot;&gt;here&lt;/a&gt; to reset password.</source>
        <translation>收到邮件后，请点击&lt;a href=&quot;#&quot;&gt;这里&lt;/a&gt;重设密码。</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>邮箱：</translation>
    </message>
    <message>
        <source>Please input check code.</source>
        <translation>请输入验证码。</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>提交</translation>
    </message>
</context>
<context>
    <name>AudioPlayer</name>
    <message>
        <source>voice file not exists.</source>
        <translation>语音文件不存在。</translation>
    </message>
    <message>
        <source>Cancel loop</source>
        <translation>取消循环</translation>
    </message>
    <message>
        <source>loop</source>
        <translation>循环</translation>
    </message>
</context>
<context>
    <name>BookTextSheet</name>
    <message>
        <source>text</source>
        <translation>正文</translation>
    </message>
</context>
<context>
    <name>ChangePasswordSheet</name>
    <message>
        <source>Change Password</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <source>Current Password</source>
        <translation>当前密码</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>确认密码</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>Changed Password successfully.</source>
        <translation>密码修改成功。</translation>
    </message>
</context>
<context>
    <name>CheckCodeWidget</name>
    <message>
        <source>Not loaded</source>
        <translation>加载失败</translation>
    </message>
    <message>
        <source>The check code could not be loaded. Click &quot;%1&quot; to try again.</source>
        <translation>无法加载验证码。点击“%1”重试。</translation>
    </message>
    <message>
        <source>Check Code</source>
        <translation>验证码</translation>
    </message>
    <message>
        <source>Change Another</source>
        <translation>换一张</translation>
    </message>
</context>
<context>
    <name>ChoiceView</name>
    <message>
        <source>right answer</source>
        <translation>正确答案</translation>
    </message>
</context>
<context>
    <name>CurrentBookWidget</name>
    <message>
        <source>open book krecord list</source>
        <translation>打开课本词条列表</translation>
    </message>
    <message>
        <source>Click here to choose a book</source>
        <translation>点击这里选择课本</translation>
    </message>
</context>
<context>
    <name>DetailKrecordSheet</name>
    <message>
        <source>first record</source>
        <translation>第一条</translation>
    </message>
    <message>
        <source>hotKey: Ctrl + Home</source>
        <translation>快捷键：Ctrl + Home</translation>
    </message>
    <message>
        <source>previous record</source>
        <translation>上一条</translation>
    </message>
    <message>
        <source>hotKey: Key_Left</source>
        <translation>快捷键：←</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>hotKey: space</source>
        <translation>快捷键：空格</translation>
    </message>
    <message>
        <source>next record</source>
        <translation>下一条</translation>
    </message>
    <message>
        <source>hotKey: Key_Right</source>
        <translation>快捷键：→</translation>
    </message>
    <message>
        <source>last record</source>
        <translation>最后一条</translation>
    </message>
    <message>
        <source>hotKey: Ctrl + End</source>
        <translation>快捷键：Ctrl + End</translation>
    </message>
</context>
<context>
    <name>DictDelegate</name>
    <message>
        <source>Add to notebook</source>
        <translation>加入生词本</translation>
    </message>
    <message>
        <source>Delete from notebook</source>
        <translation>从生词本删除</translation>
    </message>
    <message>
        <source>Unselect All</source>
        <translation>取消全选</translation>
    </message>
    <message>
        <source>Delete Item</source>
        <translation>删除词条</translation>
    </message>
</context>
<context>
    <name>DictSheet</name>
    <message>
        <source>Dict</source>
        <translation>词典</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>DictView</name>
    <message>
        <source>Can not add note, because count exceed %1.</source>
        <translation>无法添加生词，数量已超过 %1。</translation>
    </message>
    <message>
        <source>empty result!</source>
        <translation>没有结果！</translation>
    </message>
    <message>
        <source>Please input word you want to search</source>
        <translation>请输入要查询的单词</translation>
    </message>
    <message>
        <source>You confirm whether empty inquires the history items?</source>
        <translation>确定要清空查询历史吗？</translation>
    </message>
    <message>
        <source>The search took too long and was stopped: these are the words it found by then.</source>
        <translation>查询用时过长，已停止：以下是停止前找到的词条。</translation>
    </message>
    <message>
        <source>Looking the words up...</source>
        <translation>正在查询...</translation>
    </message>
    <message>
        <source>The search took too long and was stopped before it found a word.</source>
        <translation>查询用时过长，已停止，未找到词条。</translation>
    </message>
    <message>
        <source>This is not a valid regular expression: %1.</source>
        <translation>这不是有效的正则表达式：%1。</translation>
    </message>
</context>
<context>
    <name>EvaluateFinishBox</name>
    <message>
        <source>Do not save this history</source>
        <translation>不保存本次记录</translation>
    </message>
    <message>
        <source>This evaluation vocabulary</source>
        <translation>本次测评词汇量</translation>
    </message>
    <message>
        <source>Unkown: </source>
        <translation>未作答：</translation>
    </message>
    <message>
        <source>The test scores</source>
        <translation>测试成绩</translation>
    </message>
    <message>
        <source>Skip: </source>
        <translation>跳过：</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>用时：%1</translation>
    </message>
    <message>
        <source>Passed: %1</source>
        <translation>通过：%1</translation>
    </message>
    <message>
        <source>Unpassed: %1</source>
        <translation>未通过：%1</translation>
    </message>
</context>
<context>
    <name>EvaluateOptionSheet</name>
    <message>
        <source>Please select the knowledge base</source>
        <translation>请选择知识库</translation>
    </message>
    <message>
        <source>Histroy</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Samples Count</source>
        <translation>样本数量</translation>
    </message>
</context>
<context>
    <name>EvaluateSheet</name>
    <message>
        <source>Learn</source>
        <translation>学习</translation>
    </message>
    <message>
        <source>evaluate</source>
        <translation>测评</translation>
    </message>
    <message>
        <source>End Evaluate</source>
        <translation>结束测评</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>不认识</translation>
    </message>
    <message>
        <source>Evaluate count: %1</source>
        <translation>测评数：%1</translation>
    </message>
    <message>
        <source>And %1 entries didn&apos;t answer. Are you sure you end assessment?</source>
        <translation>还有 %1 个词条未作答，确定要结束测评吗？</translation>
    </message>
    <message>
        <source>Are you sure you end assessment?</source>
        <translation>确定要结束测评吗？</translation>
    </message>
    <message>
        <source>View Score</source>
        <translation>查看成绩</translation>
    </message>
    <message>
        <source>Restart Evaluate</source>
        <translation>重新测评</translation>
    </message>
    <message>
        <source>The result of this evaluation could not be saved.</source>
        <translation>本次测评结果无法保存。</translation>
    </message>
    <message>
        <source>This knowledge base cannot be estimated yet: its estimate books are not here. Sign in and let the program update its data, then try again.</source>
        <translation>这个知识库暂时无法测评：它的测评课本还没有下载。请登录并让程序更新数据后再试。</translation>
    </message>
    <message>
        <source>The evaluation ended before its last sample, so this record is not saved unless you untick the box.</source>
        <translation>本次测评在最后一个样本之前结束，因此不保存本次记录，除非取消勾选。</translation>
    </message>
</context>
<context>
    <name>ExamOptionSheet</name>
    <message>
        <source>Please select the examination detail</source>
        <translation>请选择考试内容</translation>
    </message>
    <message>
        <source>Histroy</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Exam Range</source>
        <translation>考试范围</translation>
    </message>
    <message>
        <source>Finished (Include Known)</source>
        <translation>已完成（含已认识）</translation>
    </message>
    <message>
        <source>Learned</source>
        <translation>已学习</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>The number of questions</source>
        <translation>题目数量</translation>
    </message>
    <message>
        <source>Start exam</source>
        <translation>开始考试</translation>
    </message>
    <message>
        <source>Select Book</source>
        <translation>选择课本</translation>
    </message>
    <message>
        <source>The pack %2 include the book %1 need downloaded.</source>
        <translation>课本 %1 所在的课本包 %2 需要下载。</translation>
    </message>
    <message>
        <source>Please select a book.</source>
        <translation>请选择一本课本。</translation>
    </message>
    <message>
        <source>Please input valid number.</source>
        <translation>请输入有效的数字。</translation>
    </message>
    <message>
        <source>The pack could not be downloaded. Please try again later.</source>
        <translation>课本包无法下载，请稍后再试。</translation>
    </message>
</context>
<context>
    <name>ExamSheet</name>
    <message>
        <source>Learn</source>
        <translation>学习</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Hand in the exam</source>
        <translation>交卷</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>正确</translation>
    </message>
    <message>
        <source>Wrong</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一题</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一题</translation>
    </message>
    <message>
        <source>Hide Sheet</source>
        <translation>隐藏答题卡</translation>
    </message>
    <message>
        <source>Here is the first question.</source>
        <translation>已经是第一题了。</translation>
    </message>
    <message>
        <source>This is the last one question, handing them now?</source>
        <translation>这是最后一题，现在交卷吗？</translation>
    </message>
    <message>
        <source>Show Sheet</source>
        <translation>显示答题卡</translation>
    </message>
    <message>
        <source>And %1 entries didn&apos;t answer. Are you sure you hand?</source>
        <translation>还有 %1 个词条未作答，确定要交卷吗？</translation>
    </message>
    <message>
        <source>Are you sure you hand?</source>
        <translation>确定要交卷吗？</translation>
    </message>
    <message>
        <source>View Score</source>
        <translation>查看成绩</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>结束考试</translation>
    </message>
    <message>
        <source>Restart Exam</source>
        <translation>重新考试</translation>
    </message>
    <message>
        <source>The result of this exam could not be saved.</source>
        <translation>本次考试结果无法保存。</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>成绩</translation>
    </message>
    <message>
        <source>%1 of %2 questions are not answered, so this record is not saved unless you untick the box.</source>
        <translation>共 %2 题中有 %1 题未作答，因此不保存本次记录，除非取消勾选。</translation>
    </message>
</context>
<context>
    <name>Form</name>
    <message>
        <source>my rank:</source>
        <translation>我的排名：</translation>
    </message>
    <message>
        <source>my hardindex:</source>
        <translation>我的难度指数：</translation>
    </message>
    <message>
        <source>today learned:</source>
        <translation>今日学习：</translation>
    </message>
    <message>
        <source>sum learned:</source>
        <translation>累计学习：</translation>
    </message>
    <message>
        <source>toplist</source>
        <translation>排行榜</translation>
    </message>
    <message>
        <source>study trend</source>
        <translation>学习趋势</translation>
    </message>
    <message>
        <source>about</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>share</source>
        <translation>分享</translation>
    </message>
</context>
<context>
    <name>HtmlViewSheet</name>
    <message>
        <source>Loading</source>
        <translation>正在加载</translation>
    </message>
</context>
<context>
    <name>ImageFrame</name>
    <message>
        <source>hotKey: Ctrl + PageUp</source>
        <translation>快捷键：Ctrl + PageUp</translation>
    </message>
    <message>
        <source>hotKey: Ctrl + PageDown</source>
        <translation>快捷键：Ctrl + PageDown</translation>
    </message>
</context>
<context>
    <name>KrecordCommentDialog</name>
    <message>
        <source>Spelling or soundmark</source>
        <translation>拼写或音标</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>题目</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>答案</translation>
    </message>
    <message>
        <source>Pictures or voice</source>
        <translation>图片或语音</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Correct Type</source>
        <translation>纠错类型</translation>
    </message>
    <message>
        <source>Correct Commit</source>
        <translation>提交纠错</translation>
    </message>
    <message>
        <source>Please select the type of error.</source>
        <translation>请选择错误类型。</translation>
    </message>
    <message>
        <source>Please fill in the detailed error information.</source>
        <translation>请填写详细的错误信息。</translation>
    </message>
    <message>
        <source>Comment Successfully!</source>
        <translation>提交成功！</translation>
    </message>
    <message>
        <source>Comments need an account: please sign in or register first.</source>
        <translation>评论需要账号：请先登录或注册。</translation>
    </message>
</context>
<context>
    <name>KrecordSheet</name>
    <message>
        <source>book items</source>
        <translation>课本词条</translation>
    </message>
</context>
<context>
    <name>LearnSettingSheet</name>
    <message>
        <source>Learning options</source>
        <translation>学习选项</translation>
    </message>
</context>
<context>
    <name>LearnSheet</name>
    <message>
        <source>Need online to learn this krecord!</source>
        <translation>需要联网才能学习此词条！</translation>
    </message>
    <message>
        <source>comments</source>
        <translation>评论</translation>
    </message>
    <message>
        <source>Use approximate krecord in offline mode!</source>
        <translation>离线模式下使用近似词条！</translation>
    </message>
    <message>
        <source>Maybe no sound in offline mode!</source>
        <translation>离线模式下可能没有声音！</translation>
    </message>
    <message>
        <source>Do not show this tip later.</source>
        <translation>以后不再显示此提示。</translation>
    </message>
    <message>
        <source>Learn</source>
        <translation>学习</translation>
    </message>
    <message>
        <source>Finish Learn</source>
        <translation>结束学习</translation>
    </message>
    <message>
        <source>cloud</source>
        <translation>词云</translation>
    </message>
    <message>
        <source>Multi-select mode</source>
        <translation>多选模式</translation>
    </message>
    <message>
        <source>Some item can not learned or books not downloaded.</source>
        <translation>部分词条无法学习，或课本尚未下载。</translation>
    </message>
    <message>
        <source>All item learned.</source>
        <translation>所有词条都已学习。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>正在加载...</translation>
    </message>
    <message>
        <source>Krecord error!</source>
        <translation>词条有误！</translation>
    </message>
    <message>
        <source>Not support this question type!</source>
        <translation>不支持此题型！</translation>
    </message>
    <message>
        <source>Level:</source>
        <translation>等级：</translation>
    </message>
    <message>
        <source>Difficulty:</source>
        <translation>难度：</translation>
    </message>
    <message>
        <source>Learn finished. Do you want to continue learn?</source>
        <translation>学习完成，是否继续学习？</translation>
    </message>
    <message>
        <source>Show Answer</source>
        <translation>显示答案</translation>
    </message>
    <message>
        <source>hotKey: space</source>
        <translation>快捷键：空格</translation>
    </message>
    <message>
        <source>Known</source>
        <translation>认识</translation>
    </message>
    <message>
        <source>hotKey: N;Z</source>
        <translation>快捷键：N;Z</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>不认识</translation>
    </message>
    <message>
        <source>hotKey: M;X</source>
        <translation>快捷键：M;X</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source>hotKey: .</source>
        <translation>快捷键：.</translation>
    </message>
    <message>
        <source>Toolbar align</source>
        <translation>工具栏位置</translation>
    </message>
    <message>
        <source>Toolbar align tip</source>
        <translation>切换工具栏的位置</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一个</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>正确</translation>
    </message>
    <message>
        <source>Wrong</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Forget2</source>
        <translation>不认识</translation>
    </message>
    <message>
        <source>Hide Answer</source>
        <translation>隐藏答案</translation>
    </message>
    <message>
        <source>hotKey: Ctrl+N;Ctrl+Z</source>
        <translation>快捷键：Ctrl+N;Ctrl+Z</translation>
    </message>
    <message>
        <source>hotKey: Ctrl+M;Ctrl+X</source>
        <translation>快捷键：Ctrl+M;Ctrl+X</translation>
    </message>
    <message>
        <source>The items to study could not be read, so nothing was learned.</source>
        <translation>无法读取要学习的词条，本次没有学习任何内容。</translation>
    </message>
</context>
<context>
    <name>LoginSheet</name>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Check Code</source>
        <translation>验证码</translation>
    </message>
    <message>
        <source>The Email of register-confirm has been Send</source>
        <translation>注册确认邮件已发送</translation>
    </message>
    <message>
        <source>Can&apos;t login server, continue offline?</source>
        <translation>无法登录服务器，是否离线继续？</translation>
    </message>
    <message>
        <source>Please input your e-mail address.</source>
        <translation>请输入邮箱地址。</translation>
    </message>
    <message>
        <source>Please input your password.</source>
        <translation>请输入密码。</translation>
    </message>
</context>
<context>
    <name>MainSheet</name>
    <message>
        <source>The notebook is for accounts only. Sign in to keep words in it.</source>
        <translation>生词本仅限账号用户使用。请登录后再加入单词。</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>首页</translation>
    </message>
    <message>
        <source>You are in the offline login status, does not download the file.</source>
        <translation>您处于离线登录状态，无法下载文件。</translation>
    </message>
    <message>
        <source>Nothing was added to the notebook: it could not be saved on this computer.</source>
        <translation>未能加入生词本：无法保存到本机。</translation>
    </message>
    <message>
        <source>Nothing was added to the notebook: the disk that holds %1 is full. Please free some space, then try again.</source>
        <translation>未能加入生词本：%1 所在的磁盘已满。请释放一些空间，然后重试。</translation>
    </message>
    <message>
        <source>Can not add note: notes you removed count towards the notebook&apos;s limit of %1 until the next sync. Sync to make room for new notes.</source>
        <translation>无法添加生词：已删除的生词在下次同步前仍计入生词本 %1 个的上限。同步后即可腾出空间。</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Bookapp List</source>
        <translation>课本应用列表</translation>
    </message>
    <message>
        <source>Notebook</source>
        <translation>生词本</translation>
    </message>
    <message>
        <source>More software</source>
        <translation>更多软件</translation>
    </message>
    <message>
        <source>Book List</source>
        <translation>课本列表</translation>
    </message>
    <message>
        <source>exam</source>
        <translation>考试</translation>
    </message>
    <message>
        <source>evaluate</source>
        <translation>测评</translation>
    </message>
    <message>
        <source>dict</source>
        <translation>词典</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>同步</translation>
    </message>
    <message>
        <source>The book %1 need download from server</source>
        <translation>课本 %1 需要从服务器下载</translation>
    </message>
    <message>
        <source>No item in this book.</source>
        <translation>此课本中没有词条。</translation>
    </message>
    <message>
        <source>You have not completed entries in this books.</source>
        <translation>您在此课本中没有已完成的词条。</translation>
    </message>
    <message>
        <source>You do not have to learn the course entry.</source>
        <translation>您还没有学过此课本的词条，请先学习一些词条。</translation>
    </message>
    <message>
        <source>%1 exams history</source>
        <translation>%1 考试记录</translation>
    </message>
    <message>
        <source>Syncing user info, please wait...</source>
        <translation>正在同步用户信息，请稍候...</translation>
    </message>
    <message>
        <source>sync failed ,please check network and try again.</source>
        <translation>同步失败，请检查网络后重试。</translation>
    </message>
    <message>
        <source>It&apos;s syncing with server, Are you sure to logout?</source>
        <translation>正在与服务器同步，确定要注销吗？</translation>
    </message>
    <message>
        <source>please login again.</source>
        <translation>请重新登录。</translation>
    </message>
    <message>
        <source>Please does not sync.</source>
        <translation>刚刚同步过。</translation>
    </message>
    <message>
        <source>Please try %1 seconds later.</source>
        <translation>请 %1 秒后再试。</translation>
    </message>
    <message>
        <source>sync failed ,please relogin and try again.</source>
        <translation>同步失败，请重新登录后重试。</translation>
    </message>
    <message>
        <source>import user data from visitor?</source>
        <translation>是否导入游客的用户数据？</translation>
    </message>
    <message>
        <source>The visitor&apos;s data could not be imported.</source>
        <translation>无法导入游客的数据。</translation>
    </message>
    <message>
        <source>It&apos;s syncing with server, Are you sure to exit?</source>
        <translation>正在与服务器同步，确定要退出吗？</translation>
    </message>
    <message>
        <source>Pack is not downloaded, Are you sure to download?</source>
        <translation>课本包尚未下载，确定要下载吗？</translation>
    </message>
    <message>
        <source>Download Pack</source>
        <translation>下载课本包</translation>
    </message>
    <message>
        <source>No default book for this kbase</source>
        <translation>此知识库没有默认课本</translation>
    </message>
    <message>
        <source>No new item need to study</source>
        <translation>没有需要学习的新词条</translation>
    </message>
    <message>
        <source>The book need download from server</source>
        <translation>此课本需要从服务器下载</translation>
    </message>
    <message>
        <source>%1 estvocabs history</source>
        <translation>%1 测评记录</translation>
    </message>
    <message>
        <source>Database version is old. Please update!</source>
        <translation>数据库版本过旧，请更新！</translation>
    </message>
    <message>
        <source>Update Tip</source>
        <translation>更新提示</translation>
    </message>
    <message>
        <source>Check Update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Database updated.</source>
        <translation>数据库已更新。</translation>
    </message>
    <message>
        <source>Data Update</source>
        <translation>数据更新</translation>
    </message>
    <message>
        <source>User information</source>
        <translation>用户信息</translation>
    </message>
    <message>
        <source>Base data</source>
        <translation>基础数据</translation>
    </message>
    <message>
        <source>Learning data</source>
        <translation>学习数据</translation>
    </message>
    <message>
        <source>Book list</source>
        <translation>课本列表</translation>
    </message>
    <message>
        <source>Book apps</source>
        <translation>课本应用</translation>
    </message>
    <message>
        <source>Packs</source>
        <translation>课本包</translation>
    </message>
    <message>
        <source>Pack list</source>
        <translation>课本包列表</translation>
    </message>
    <message>
        <source>Linked items</source>
        <translation>关联条目</translation>
    </message>
    <message>
        <source>no answer from the server</source>
        <translation>服务器没有回应</translation>
    </message>
    <message>
        <source>the server answered with an error</source>
        <translation>服务器返回了错误</translation>
    </message>
    <message>
        <source>the server&apos;s answer could not be used</source>
        <translation>无法使用服务器的回应</translation>
    </message>
    <message>
        <source>Sync keeps your learning on the server and needs an account.
Please sign in or register first.</source>
        <translation>同步会把学习记录保存到服务器，需要账号。
请先登录或注册。</translation>
    </message>
    <message>
        <source>Changing the password needs an account: please sign in or register first.</source>
        <translation>修改密码需要账号：请先登录或注册。</translation>
    </message>
    <message>
        <source>Sync finished.</source>
        <translation>同步完成。</translation>
    </message>
    <message>
        <source>Sync failed: the disk is full. Please free some space and sync again.</source>
        <translation>同步失败：磁盘已满。请释放一些空间后再同步。</translation>
    </message>
    <message>
        <source>Sync failed: what the server sent could not be saved on this computer.</source>
        <translation>同步失败：服务器发来的数据无法保存到这台电脑上。</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>it could not be written</source>
        <translation>无法写入</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <comment>which part of a sync failed: why</comment>
        <translation>%1：%2。</translation>
    </message>
    <message>
        <source>The answers you just gave could not be saved: the disk is full. They are kept while the program runs: free some space, then press OK to save them.</source>
        <translation>刚才的答题记录无法保存：磁盘已满。程序运行期间这些记录会保留：请释放一些空间，然后点击“确定”保存。</translation>
    </message>
    <message>
        <source>The answers you just gave could not be saved on this computer. They are kept while the program runs: press OK to try again.</source>
        <translation>刚才的答题记录无法保存到本机。程序运行期间这些记录会保留：请点击“确定”重试。</translation>
    </message>
    <message>
        <source>Some answers could not be saved: the disk is full. If the program closes now, they are lost. Close anyway?</source>
        <translation>部分答题记录无法保存：磁盘已满。现在关闭程序，这些记录将会丢失。仍要关闭吗？</translation>
    </message>
    <message>
        <source>Some answers could not be saved on this computer. If the program closes now, they are lost. Close anyway?</source>
        <translation>部分答题记录无法保存到本机。现在关闭程序，这些记录将会丢失。仍要关闭吗？</translation>
    </message>
</context>
<context>
    <name>NormalQuestion</name>
    <message>
        <source>hotKey: R/r</source>
        <translation>快捷键：R/r</translation>
    </message>
</context>
<context>
    <name>PlaySheet</name>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>auto_order</source>
        <translation>顺序播放</translation>
    </message>
    <message>
        <source>random_order</source>
        <translation>随机播放</translation>
    </message>
    <message>
        <source>reverse_order</source>
        <translation>倒序播放</translation>
    </message>
    <message>
        <source>first record</source>
        <translation>第一条</translation>
    </message>
    <message>
        <source>hotKey: Ctrl + Home</source>
        <translation>快捷键：Ctrl + Home</translation>
    </message>
    <message>
        <source>previous record</source>
        <translation>上一条</translation>
    </message>
    <message>
        <source>hotKey: Key_Left</source>
        <translation>快捷键：←</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>hotKey: space</source>
        <translation>快捷键：空格</translation>
    </message>
    <message>
        <source>next record</source>
        <translation>下一条</translation>
    </message>
    <message>
        <source>hotKey: Key_Right</source>
        <translation>快捷键：→</translation>
    </message>
    <message>
        <source>last record</source>
        <translation>最后一条</translation>
    </message>
    <message>
        <source>hotKey: Ctrl + End</source>
        <translation>快捷键：Ctrl + End</translation>
    </message>
    <message>
        <source>loop</source>
        <translation>循环</translation>
    </message>
    <message>
        <source>interval</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>play order</source>
        <translation>播放顺序</translation>
    </message>
    <message>
        <source>close player</source>
        <translation>关闭播放器</translation>
    </message>
    <message>
        <source>Cancel loop</source>
        <translation>取消循环</translation>
    </message>
    <message>
        <source>Play finished.</source>
        <translation>播放完毕。</translation>
    </message>
    <message>
        <source>voice file not exists in local machine.</source>
        <translation>本机上没有该语音文件。</translation>
    </message>
    <message>
        <source>No loop</source>
        <translation>不循环</translation>
    </message>
    <message>
        <source>interval %1 second</source>
        <translation>间隔 %1 秒</translation>
    </message>
</context>
<context>
    <name>ProductInfoSheet</name>
    <message>
        <source>Product Information</source>
        <translation>产品信息</translation>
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
    <name>QuestionBase</name>
    <message>
        <source>Click here to hide the answer</source>
        <translation>点击这里隐藏答案</translation>
    </message>
    <message>
        <source>hotKey: space</source>
        <translation>快捷键：空格</translation>
    </message>
    <message>
        <source>hotKey: Ctrl+R</source>
        <translation>快捷键：Ctrl+R</translation>
    </message>
    <message>
        <source>hotKey: R/r</source>
        <translation>快捷键：R/r</translation>
    </message>
    <message>
        <source>Auto read</source>
        <translation>自动朗读</translation>
    </message>
    <message>
        <source>question type</source>
        <translation>题型</translation>
    </message>
    <message>
        <source>set qtype and answer to question.</source>
        <translation>设置此题的题型和问答方向。</translation>
    </message>
    <message>
        <source>remember</source>
        <translation>记住</translation>
    </message>
    <message>
        <source>notebook</source>
        <translation>生词本</translation>
    </message>
    <message>
        <source>Automatically set the type</source>
        <translation>自动选择题型</translation>
    </message>
    <message>
        <source>Always use multiple choice questions</source>
        <translation>总是使用选择题</translation>
    </message>
    <message>
        <source>Always use the form of Questions and Answers</source>
        <translation>总是使用问答题</translation>
    </message>
    <message>
        <source>Always use listening form</source>
        <translation>总是使用听力题</translation>
    </message>
    <message>
        <source>Always use listening choice form</source>
        <translation>总是使用听力选择题</translation>
    </message>
    <message>
        <source>Always use dictation form</source>
        <translation>总是使用听写题</translation>
    </message>
    <message>
        <source>Automatically question</source>
        <translation>自动选择问答方向</translation>
    </message>
    <message>
        <source>Always question to answer</source>
        <translation>总是由问题到答案</translation>
    </message>
    <message>
        <source>Always answer to question</source>
        <translation>总是由答案到问题</translation>
    </message>
    <message>
        <source>added to mems.</source>
        <translation>已加入记忆。</translation>
    </message>
    <message>
        <source>removed from notebook.</source>
        <translation>已从生词本删除。</translation>
    </message>
    <message>
        <source>added to notebook.</source>
        <translation>已加入生词本。</translation>
    </message>
    <message>
        <source>dict answer</source>
        <translation>词典释义</translation>
    </message>
    <message>
        <source>mem methord</source>
        <translation>记忆方法</translation>
    </message>
    <message>
        <source>illustrative sentence</source>
        <translation>例句</translation>
    </message>
    <message>
        <source>notes</source>
        <translation>笔记</translation>
    </message>
</context>
<context>
    <name>ReciteQuestion</name>
    <message>
        <source>Author: </source>
        <translation>作者：</translation>
    </message>
</context>
<context>
    <name>RecoverPasswordSheet</name>
    <message>
        <source>Reset Password</source>
        <translation>重设密码</translation>
    </message>
    <message>
        <source>reset password email also send.</source>
        <translation>重设密码的邮件已发送。</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>Confirm Password:</source>
        <translation>确认密码：</translation>
    </message>
    <message>
        <source>Ticket Code:</source>
        <translation>邮件中的重置码：</translation>
    </message>
    <message>
        <source>Please input check code.</source>
        <translation>请输入验证码。</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>Tip: email may delayed, or in junk folder.</source>
        <translation>提示：邮件可能会延迟，或被归入垃圾邮件。</translation>
    </message>
    <message>
        <source>Tip: the link in email will expired in 24 hours.</source>
        <translation>提示：邮件中的链接将在 24 小时后失效。</translation>
    </message>
    <message>
        <source>Recover Password successfully.</source>
        <translation>密码找回成功。</translation>
    </message>
</context>
<context>
    <name>RegisterSheet</name>
    <message>
        <source>Invalid Email Adress</source>
        <translation>邮箱地址无效</translation>
    </message>
    <message>
        <source>Wrong Password</source>
        <translation>密码须为 6 到 16 个字符</translation>
    </message>
    <message>
        <source>Wrong Confirm Password</source>
        <translation>确认密码有误</translation>
    </message>
    <message>
        <source>Please Input Check Code</source>
        <translation>请输入验证码</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>注册</translation>
    </message>
    <message>
        <source>Service Items</source>
        <translation>服务条款</translation>
    </message>
</context>
<context>
    <name>SettingSheet</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Product Information</source>
        <translation>产品信息</translation>
    </message>
    <message>
        <source>Cancel authorization successfully!</source>
        <translation>取消授权成功！</translation>
    </message>
    <message>
        <source>Not authorization!</source>
        <translation>尚未授权！</translation>
    </message>
    <message>
        <source>User feedback - %1 %2 version</source>
        <translation>用户反馈 - %1 %2 版</translation>
    </message>
    <message>
        <source>We neen your feedback{BR}Thank you for your questions and suggestions to %1.{BR}{BR}%2</source>
        <translation>我们需要您的反馈{BR}感谢您对 %1 提出的问题和建议。{BR}{BR}%2</translation>
    </message>
    <message>
        <source>mailto:?subject=Learn with %2&amp;body=Hello,{BR}{BR}%1 learns with %2 and invites you to join.{BR}Invitation code: %3{BR}{BR}%4</source>
        <translation>mailto:?subject=和我一起用 %2 学习&amp;body=你好，{BR}{BR}%1 正在用 %2 学习，邀请你一起加入。{BR}邀请码：%3{BR}{BR}%4</translation>
    </message>
    <message>
        <source>mailto:?subject=Learn with %1&amp;body=Hello,{BR}{BR}I learn with %1 and invite you to join.{BR}{BR}%2</source>
        <translation>mailto:?subject=和我一起用 %1 学习&amp;body=你好，{BR}{BR}我正在用 %1 学习，邀请你一起加入。{BR}{BR}%2</translation>
    </message>
</context>
<context>
    <name>StudyOptionSheet</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Please choose the option of play</source>
        <translation>请选择播放方式</translation>
    </message>
    <message>
        <source>Please choose the option of learn</source>
        <translation>请选择学习方式</translation>
    </message>
    <message>
        <source>play all items(%1)</source>
        <translation>播放全部词条（%1）</translation>
    </message>
    <message>
        <source>learn all items(%1)</source>
        <translation>学习全部词条（%1）</translation>
    </message>
    <message>
        <source>review all items(%1) of rank</source>
        <translation>复习本等级的全部词条（%1）</translation>
    </message>
    <message>
        <source>review the items to be reviewed(%1)</source>
        <translation>复习待复习的词条（%1）</translation>
    </message>
    <message>
        <source>play unlearned items(%1)</source>
        <translation>播放未学词条（%1）</translation>
    </message>
    <message>
        <source>play learned items(%1)</source>
        <translation>播放已学词条（%1）</translation>
    </message>
    <message>
        <source>review the items (%1)</source>
        <translation>复习词条（%1）</translation>
    </message>
    <message>
        <source>learn new and review(%1)</source>
        <translation>学习新词并复习（%1）</translation>
    </message>
    <message>
        <source>learn new items(%1)</source>
        <translation>学习新词条（%1）</translation>
    </message>
    <message>
        <source>no item for play.</source>
        <translation>没有可播放的词条。</translation>
    </message>
    <message>
        <source>no item for learn.</source>
        <translation>没有可学习的词条。</translation>
    </message>
</context>
<context>
    <name>ThumbnailList</name>
    <message>
        <source>previous page</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>next page</source>
        <translation>下一页</translation>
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
    <name>TovQwtPlot</name>
    <message>
        <source>Unit: Minute</source>
        <translation>单位：分钟</translation>
    </message>
    <message>
        <source>Unit: Hours</source>
        <translation>单位：小时</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>时间：</translation>
    </message>
    <message>
        <source>Learn value:</source>
        <translation>学习量：</translation>
    </message>
    <message>
        <source>Review value:</source>
        <translation>复习量：</translation>
    </message>
    <message>
        <source>Finished Value:</source>
        <translation>完成量：</translation>
    </message>
    <message>
        <source>The</source>
        <translation>第</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>年</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>月</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>周</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>天</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>小时</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>秒</translation>
    </message>
</context>
<context>
    <name>TovSkin</name>
    <message>
        <source>Default Skin</source>
        <translation>系统边框</translation>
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
    <name>UpdateWindowClass</name>
    <message>
        <source>orviUpdateWindow</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>稍后提醒我</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>立即更新</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>另存为...</translation>
    </message>
    <message>
        <source>Save Updates...</source>
        <translation>保存更新...</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>Re-download</source>
        <translation>重新下载</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Update Finished</source>
        <translation>更新完成</translation>
    </message>
    <message>
        <source>The current version you are using is the latest one.</source>
        <translation>您使用的已是最新版本。</translation>
    </message>
    <message>
        <source>Downloading updates, please wait...</source>
        <translation>正在下载更新，请稍候...</translation>
    </message>
    <message>
        <source>Download finished, install now or not?</source>
        <translation>下载完成，是否立即安装？</translation>
    </message>
</context>
<context>
    <name>UserPasswordDialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
</context>
<context>
    <name>Vok</name>
    <message>
        <source>No program was found to open this address. You can open it yourself:</source>
        <translation>没有找到能打开此地址的程序。你可以自己打开它：</translation>
    </message>
</context>
<context>
    <name>VokBookBarView</name>
    <message>
        <source>Learn</source>
        <translation>学习</translation>
    </message>
    <message>
        <source>Read Book</source>
        <translation>阅读课本</translation>
    </message>
    <message>
        <source>intro</source>
        <translation>简介</translation>
    </message>
    <message>
        <source>Download Voice Pack</source>
        <translation>下载语音包</translation>
    </message>
    <message>
        <source>Download Pack</source>
        <translation>下载课本包</translation>
    </message>
    <message>
        <source>Delete from Favorite</source>
        <translation>取消收藏</translation>
    </message>
    <message>
        <source>Add to Favorite</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>This book is included in &quot;%1&quot;, this package consists of %2 books,%3 sub-books.</source>
        <translation>本课本包含在“%1”中，该课本包共有 %2 本课本、%3 本子课本。</translation>
    </message>
    <message>
        <source>Books Pack: %1</source>
        <translation>课本包：%1</translation>
    </message>
    <message>
        <source>Voices Pack: %1</source>
        <translation>语音包：%1</translation>
    </message>
    <message>
        <source>Add to Favorite successfully</source>
        <translation>收藏成功</translation>
    </message>
    <message>
        <source>Delete from Favorite successfully</source>
        <translation>已取消收藏</translation>
    </message>
</context>
<context>
    <name>VokBookListSheet</name>
    <message>
        <source>Notebook</source>
        <translation>生词本</translation>
    </message>
    <message>
        <source>Bookapp List</source>
        <translation>课本应用列表</translation>
    </message>
    <message>
        <source>All Books</source>
        <translation>全部课本</translation>
    </message>
    <message>
        <source>Used Books</source>
        <translation>学过的课本</translation>
    </message>
    <message>
        <source>Favorite Books</source>
        <translation>收藏的课本</translation>
    </message>
    <message>
        <source>Packs</source>
        <translation>课本包</translation>
    </message>
    <message>
        <source>Downloaded packs</source>
        <translation>已下载的课本包</translation>
    </message>
    <message>
        <source>UnDownloaded packs</source>
        <translation>未下载的课本包</translation>
    </message>
    <message>
        <source>Notebook (for accounts only)</source>
        <translation>生词本（仅限账号用户）</translation>
    </message>
</context>
<context>
    <name>VokBookListView</name>
    <message>
        <source>Sub Book List</source>
        <translation>子课本列表</translation>
    </message>
    <message>
        <source>Learn Chart</source>
        <translation>学习图表</translation>
    </message>
</context>
<context>
    <name>VokBooks</name>
    <message>
        <source>Author: %1</source>
        <translation>作者：%1</translation>
    </message>
    <message>
        <source>Item count: %1</source>
        <translation>词条数：%1</translation>
    </message>
    <message>
        <source>Item count: %1 (%2)</source>
        <translation>词条数：%1（%2）</translation>
    </message>
    <message>
        <source>Sub books: %1</source>
        <translation>子课本：%1</translation>
    </message>
</context>
<context>
    <name>VokChartsLoader</name>
    <message>
        <source>The chart cannot be shown: the charts library is not available (%1).</source>
        <translation>无法显示此图表：图表库不可用（%1）。</translation>
    </message>
</context>
<context>
    <name>VokDataMigrate</name>
    <message>
        <source>migrate mems data...</source>
        <translation>正在迁移记忆数据...</translation>
    </message>
    <message>
        <source>migrate favbooks data...</source>
        <translation>正在迁移收藏课本数据...</translation>
    </message>
    <message>
        <source>migrate usedbooks data...</source>
        <translation>正在迁移学过的课本数据...</translation>
    </message>
    <message>
        <source>migrate user data...</source>
        <translation>正在迁移用户数据...</translation>
    </message>
    <message>
        <source>migrate memstat data...</source>
        <translation>正在迁移记忆统计数据...</translation>
    </message>
    <message>
        <source>The old database cannot be opened: %1</source>
        <translation>无法打开旧数据库：%1</translation>
    </message>
    <message>
        <source>The user database cannot be written: %1</source>
        <translation>无法写入用户数据库：%1</translation>
    </message>
    <message>
        <source>The copy was stopped.</source>
        <translation>复制已停止。</translation>
    </message>
    <message>
        <source>The copy cannot be committed: %1</source>
        <translation>无法提交复制的数据：%1</translation>
    </message>
    <message>
        <source>%1 cannot be read from the old database.</source>
        <translation>无法从旧数据库读取 %1。</translation>
    </message>
    <message>
        <source>%1 cannot be read from the old database: %2</source>
        <translation>无法从旧数据库读取 %1：%2</translation>
    </message>
    <message>
        <source>migrate mems data(%1/%2)</source>
        <translation>正在迁移记忆数据（%1/%2）</translation>
    </message>
    <message>
        <source>%1 is missing from the user database.</source>
        <translation>用户数据库中缺少 %1。</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>userprefs cannot be written: %1</source>
        <translation>无法写入用户设置：%1</translation>
    </message>
    <message>
        <source>The mem sync time cannot be stored.</source>
        <translation>无法保存记忆的同步时间。</translation>
    </message>
</context>
<context>
    <name>VokDataSyncController</name>
    <message>
        <source>sync end</source>
        <translation>同步结束</translation>
    </message>
    <message>
        <source>can&apos;t connect server ,please check network and try again.</source>
        <translation>无法连接服务器，请检查网络后重试。</translation>
    </message>
</context>
<context>
    <name>VokDatabase</name>
    <message>
        <source>The database file is wrong, Are you sure to recreate it?</source>
        <translation>数据库文件有误，确定要重新创建吗？</translation>
    </message>
    <message>
        <source>The learning data file %1</source>
        <translation>学习数据文件 %1</translation>
    </message>
    <message>
        <source>The notebook file %1</source>
        <translation>生词本文件 %1</translation>
    </message>
    <message>
        <source>The program&apos;s data file %1</source>
        <translation>程序的数据文件 %1</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used. It has been kept as %2, and a new file takes its place: what was synced comes back from the server at the next sync, and the answers not yet synced that can still be read are brought over from the kept file.</source>
        <translation>%1 已损坏，无法使用。原文件已保留为 %2，并由一个新文件代替：已同步的数据会在下次同步时从服务器取回，尚未同步的答题记录中仍能读出的部分会从保留的文件转入新文件。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used. It has been kept as %2, and a new file takes its place: notes that were synced come back from the server at the next sync, and notes not yet synced stay in the kept file.</source>
        <translation>%1 已损坏，无法使用。原文件已保留为 %2，并由一个新文件代替：已同步的笔记会在下次同步时从服务器取回，尚未同步的笔记留在保留的文件中。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used. It has been kept as %2, and a new file takes its place, filled from the server at the next sync.</source>
        <translation>%1 已损坏，无法使用。原文件已保留为 %2，并由一个新文件代替，下次同步时从服务器填充。</translation>
    </message>
    <message>
        <source>%1 could not be opened: the disk that holds %2 is full. Please free some space, then start the program again.</source>
        <translation>无法打开%1：%2 所在的磁盘已满。请释放一些空间，然后重新启动程序。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used, and there is no room to keep a copy of it: the disk that holds %2 is full. Please free some space, then start the program again.</source>
        <translation>%1 已损坏，无法使用，且没有空间保留它的副本：%2 所在的磁盘已满。请释放一些空间，然后重新启动程序。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used, and it could not be moved aside. Please move or rename it, then start the program again.</source>
        <translation>%1 已损坏，无法使用，且未能将它移到一旁。请移走或重命名该文件，然后重新启动程序。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used. It has been kept as %2, but no new file could be made in its place: the disk that holds %3 is full. Please free some space, then start the program again.</source>
        <translation>%1 已损坏，无法使用。原文件已保留为 %2，但无法创建新文件代替它：%3 所在的磁盘已满。请释放一些空间，然后重新启动程序。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used. It has been kept as %2, but no new file could be made in its place. Please start the program again.</source>
        <translation>%1 已损坏，无法使用。原文件已保留为 %2，但无法创建新文件代替它。请重新启动程序。</translation>
    </message>
</context>
<context>
    <name>VokHelpSheet</name>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
</context>
<context>
    <name>VokHistoryPlot</name>
    <message>
        <source>No records yet</source>
        <translation>暂无记录</translation>
    </message>
</context>
<context>
    <name>VokKbases</name>
    <message>
        <source>Learning</source>
        <translation>学习中</translation>
    </message>
    <message>
        <source>Almost</source>
        <translation>即将掌握</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>已完成</translation>
    </message>
    <message>
        <source>Known</source>
        <translation>已认识</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Tobe remember</source>
        <translation>待记忆</translation>
    </message>
    <message>
        <source>NoLearned</source>
        <translation>未学习</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>Emphasis</source>
        <translation>重点</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英语</translation>
    </message>
</context>
<context>
    <name>VokKrecordModel</name>
    <message>
        <source>Question</source>
        <translation>问题</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>答案</translation>
    </message>
    <message>
        <source>add time:%1 (%2)</source>
        <translation>添加时间：%1（%2）</translation>
    </message>
</context>
<context>
    <name>VokKrecordView</name>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>added to notebook.</source>
        <translation>已加入生词本。</translation>
    </message>
    <message>
        <source>removed from notebook.</source>
        <translation>已从生词本删除。</translation>
    </message>
    <message>
        <source>Batch mark as</source>
        <translation>批量标记为</translation>
    </message>
    <message>
        <source>Mark %1 items</source>
        <translation>标记 %1 个词条</translation>
    </message>
    <message>
        <source>Max check count is %1.</source>
        <translation>最多可选 %1 个。</translation>
    </message>
    <message>
        <source>The marks could not be saved; the items keep their ranks.</source>
        <translation>无法保存标记，词条保持原来的等级。</translation>
    </message>
</context>
<context>
    <name>VokLearnFinishedDialog</name>
    <message>
        <source>Congratulations!</source>
        <translation>恭喜！</translation>
    </message>
    <message>
        <source>Learn finished. Do you want to continue learn?</source>
        <translation>学习完成，是否继续学习？</translation>
    </message>
    <message>
        <source>Continue Learn</source>
        <translation>继续学习</translation>
    </message>
    <message>
        <source>Finish Learn</source>
        <translation>结束学习</translation>
    </message>
</context>
<context>
    <name>VokLearnFinishingDialog</name>
    <message>
        <source>Notes: You can continue to study/review at anytime, but the sooner the better memory review</source>
        <translation>提示：您可以随时继续学习或复习，但越早复习记得越牢</translation>
    </message>
    <message>
        <source>More learning software</source>
        <translation>更多学习软件</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>You have &lt;b&gt;%1&lt;/b&gt; items need to study/review, please confirm if you want to end study?</source>
        <translation>您还有 &lt;b&gt;%1&lt;/b&gt; 个词条需要学习或复习，确定要结束学习吗？</translation>
    </message>
</context>
<context>
    <name>VokLicenseSheet</name>
    <message>
        <source>license view</source>
        <translation>许可协议</translation>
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
        <translation>开始迁移数据...</translation>
    </message>
    <message>
        <source>The data of the previous version could not be migrated; it is kept and will be tried again at the next login.
%1</source>
        <translation>无法迁移旧版本的数据；数据已保留，将在下次登录时重试。
%1</translation>
    </message>
</context>
<context>
    <name>VokPackDetailSheet</name>
    <message>
        <source>This book package consists of %1 books,%2 sub-books.</source>
        <translation>本课本包共有 %1 本课本、%2 本子课本。</translation>
    </message>
    <message>
        <source>Books Pack: %1</source>
        <translation>课本包：%1</translation>
    </message>
    <message>
        <source>Voices Pack: %1</source>
        <translation>语音包：%1</translation>
    </message>
    <message>
        <source>Download failed, please try again.</source>
        <translation>下载失败，请重试。</translation>
    </message>
</context>
<context>
    <name>VokPackDialog</name>
    <message>
        <source>Downloading pack...</source>
        <translation>正在下载课本包...</translation>
    </message>
    <message>
        <source>Downloading pack(%1%)</source>
        <translation>正在下载课本包（%1%）</translation>
    </message>
    <message>
        <source>Downloading pack(%1)</source>
        <translation>正在下载课本包（%1）</translation>
    </message>
    <message>
        <source>Downloading error</source>
        <translation>下载出错</translation>
    </message>
</context>
<context>
    <name>VokPackModel</name>
    <message>
        <source>Books Count: %1(include %2 sub books), size: %3</source>
        <translation>课本数：%1（含 %2 本子课本），大小：%3</translation>
    </message>
</context>
<context>
    <name>VokRefusedAnswerNote</name>
    <message>
        <source>Too fast: not taken. Wait for the next question.</source>
        <translation>太快了，未作答：请等下一题出现。</translation>
    </message>
    <message>
        <source>Saving the answers so far: not taken. Answer again in a moment.</source>
        <translation>正在保存之前的答案，未作答：请稍候再答。</translation>
    </message>
</context>
<context>
    <name>VokRemindDialog</name>
    <message>
        <source>remind</source>
        <translation>提醒</translation>
    </message>
    <message>
        <source>Study</source>
        <translation>学习</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>复习</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>学习计划</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>need to study %1</source>
        <translation>需要学习 %1</translation>
    </message>
    <message>
        <source>need to review %1</source>
        <translation>需要复习 %1</translation>
    </message>
    <message>
        <source>need to study today %1</source>
        <translation>今天还需学习 %1</translation>
    </message>
</context>
<context>
    <name>VokSession</name>
    <message>
        <source>no data from the server for %1 seconds</source>
        <translation>服务器 %1 秒没有传来数据</translation>
    </message>
    <message>
        <source>the transfer moved only %1 in %2 seconds</source>
        <translation>传输在 %2 秒内只传了 %1</translation>
    </message>
    <message>
        <source>the server answered %1</source>
        <translation>服务器返回 %1</translation>
    </message>
    <message>
        <source>the reply ended after %1 of %2 bytes</source>
        <translation>回复在 %2 字节中的第 %1 字节处中断</translation>
    </message>
    <message>
        <source>the reply would be larger than %1, more than such a reply can be</source>
        <translation>回应将超过 %1，超出了这种回应可能的大小</translation>
    </message>
</context>
<context>
    <name>VokSessionController</name>
    <message>
        <source>statusCode</source>
        <translation>状态码</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>Register Succeed</source>
        <translation>注册成功</translation>
    </message>
    <message>
        <source>Login Failed</source>
        <translation>登录失败</translation>
    </message>
    <message>
        <source>Get User Infomation Failed</source>
        <translation>获取用户信息失败</translation>
    </message>
    <message>
        <source>Logout Failed</source>
        <translation>注销失败</translation>
    </message>
    <message>
        <source>Get Invalid User Infomation</source>
        <translation>获取的用户信息无效</translation>
    </message>
    <message>
        <source>Wrong Password</source>
        <translation>密码错误</translation>
    </message>
    <message>
        <source>The user information could not be saved on this computer.</source>
        <translation>无法在本机保存用户信息。</translation>
    </message>
    <message>
        <source>The user information could not be saved on this computer: the disk that holds %1 is full. Please free some space, then sign in.</source>
        <translation>无法在本机保存用户信息：%1 所在的磁盘已满。请释放一些空间，然后登录。</translation>
    </message>
</context>
<context>
    <name>VokShareDlg</name>
    <message>
        <source>Share</source>
        <translation>分享</translation>
    </message>
    <message>
        <source>Share to:</source>
        <translation>分享到：</translation>
    </message>
    <message>
        <source>Sina Weibo</source>
        <translation>新浪微博</translation>
    </message>
    <message>
        <source>remind me after one week</source>
        <translation>一周后提醒我</translation>
    </message>
    <message>
        <source>need learn %1 item, learned %2 item just now.</source>
        <translation>需要学习 %1 个词条，刚刚学习了 %2 个词条。</translation>
    </message>
    <message>
        <source>VokStudy</source>
        <translation>Vok学习</translation>
    </message>
    <message>
        <source>exceed %1 char</source>
        <translation>超出 %1 个字</translation>
    </message>
    <message>
        <source>remain %1 char</source>
        <translation>还可输入 %1 个字</translation>
    </message>
    <message>
        <source>weibo text not exceed %1 char</source>
        <translation>微博内容不能超过 %1 个字</translation>
    </message>
    <message>
        <source>weibo text must be not empty</source>
        <translation>微博内容不能为空</translation>
    </message>
    <message>
        <source>send weibo successfully!</source>
        <translation>微博发送成功！</translation>
    </message>
    <message>
        <source>send weibo failed!</source>
        <translation>微博发送失败！</translation>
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
    <name>VokShortCutDialog</name>
    <message>
        <source>tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>You can use the shortcut key answer: Number 1/2/3/4, Letter A/B/C/D.</source>
        <translation>您可以用快捷键作答：数字 1/2/3/4，字母 A/B/C/D。</translation>
    </message>
    <message>
        <source>Unknow Button: Space bar</source>
        <translation>不认识按钮：空格键</translation>
    </message>
    <message>
        <source>Do not show this tip later.</source>
        <translation>以后不再显示此提示。</translation>
    </message>
</context>
<context>
    <name>VokStatView</name>
    <message>
        <source>learned count: (%1)</source>
        <translation>已学数量：（%1）</translation>
    </message>
</context>
<context>
    <name>VokStatWidget</name>
    <message>
        <source>click to open krecord list</source>
        <translation>点击打开词条列表</translation>
    </message>
</context>
<context>
    <name>VokThermometer</name>
    <message>
        <source>&apos;C</source>
        <translation>℃</translation>
    </message>
</context>
<context>
    <name>VokTrendPatternSheet</name>
    <message>
        <source>Learn history</source>
        <translation>学习历史</translation>
    </message>
</context>
<context>
    <name>VokUnits</name>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n天</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n小时</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n分钟</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n秒</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>two parts of one duration</comment>
        <translation>%1%2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>items of a list</comment>
        <translation>%1，%2</translation>
    </message>
    <message>
        <source>%1 ago</source>
        <translation>%1前</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
</context>
<context>
    <name>VokUpdateWindow</name>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>Find new version,update or not?</source>
        <translation>发现新版本，是否更新？</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Importance:</source>
        <translation>重要性：</translation>
    </message>
    <message>
        <source>The latest update is already downloaded on your computer: Update Package: %1, Importance: %2.
Please choose to directly install or re-download the update. Clicking &quot;Cancel&quot; button will exit the update wizard.</source>
        <translation>最新的更新已下载到您的电脑：更新包：%1，重要性：%2。
请选择直接安装或重新下载更新。点击“取消”按钮将退出更新向导。</translation>
    </message>
    <message>
        <source>Update Wizard</source>
        <translation>更新向导</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>正在检查更新...</translation>
    </message>
    <message>
        <source>Unable to connect validation server.
Please check your network connection.</source>
        <translation>无法连接验证服务器。
请检查网络连接。</translation>
    </message>
    <message>
        <source>The current version you are using is the latest one.</source>
        <translation>您使用的已是最新版本。</translation>
    </message>
    <message>
        <source>Download failed!</source>
        <translation>下载失败！</translation>
    </message>
    <message>
        <source>Elapsed Time: %1</source>
        <translation>已用时间：%1</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>剩余时间</translation>
    </message>
    <message>
        <source>Update failed.</source>
        <translation>更新失败。</translation>
    </message>
    <message>
        <source>Download error!</source>
        <translation>下载出错！</translation>
    </message>
    <message>
        <source>Unable to start the installation package.</source>
        <translation>无法启动安装包。</translation>
    </message>
    <message>
        <source>Save File...</source>
        <translation>保存文件...</translation>
    </message>
    <message>
        <source>Failed to save the installation files.</source>
        <translation>无法保存安装文件。</translation>
    </message>
    <message>
        <source>Are you sure to quit update wizard?</source>
        <translation>确定要退出更新向导吗？</translation>
    </message>
    <message>
        <source>%1 %2 is installed.</source>
        <translation>%1 %2 已安装。</translation>
    </message>
    <message>
        <source>%1 is still running. Close it, then click &quot;Install&quot; again.</source>
        <translation>%1 仍在运行。请关闭它，然后再次点击“安装”。</translation>
    </message>
</context>
<context>
    <name>VokUpdateWindow22</name>
    <message>
        <source>Update installation needs to close %1. Click &quot;Cancel&quot; to install next time.</source>
        <translation>安装更新需要关闭 %1。点击“取消”将在下次安装。</translation>
    </message>
</context>
<context>
    <name>VokUserBanner</name>
    <message>
        <source>visitor</source>
        <translation>游客</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>注销</translation>
    </message>
    <message>
        <source>Visitor</source>
        <translation>游客</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
</context>
<context>
    <name>VokUserRemind</name>
    <message>
        <source>no study</source>
        <translation>未学习</translation>
    </message>
    <message>
        <source>Click here choose more.</source>
        <translation>点击这里选择更多。</translation>
    </message>
    <message>
        <source>mission complete!</source>
        <translation>任务完成！</translation>
    </message>
    <message>
        <source>current tasks</source>
        <translation>当前任务</translation>
    </message>
    <message>
        <source>Tasks unknown: the learning data cannot be read.</source>
        <translation>任务未知：无法读取学习数据。</translation>
    </message>
</context>
<context>
    <name>VokUserinfoStat</name>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>less than our hour.</source>
        <translation>不到一小时。</translation>
    </message>
    <message>
        <source>toplist</source>
        <translation>排行榜</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
</context>
<context>
    <name>VokUsers</name>
    <message>
        <source>Normal User</source>
        <translation>普通用户</translation>
    </message>
</context>
<context>
    <name>VokVolumeControl</name>
    <message>
        <source>Mute</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
</context>
<context>
    <name>VokWebEngineLoader</name>
    <message>
        <source>This page cannot be shown: the web engine is not available (%1).</source>
        <translation>无法显示此页面：网页引擎不可用（%1）。</translation>
    </message>
</context>
<context>
    <name>VokWeiboAuthDlg</name>
    <message>
        <source>Authorize</source>
        <translation>授权</translation>
    </message>
</context>
<context>
    <name>WebBottomBarSheet</name>
    <message>
        <source>About Us</source>
        <translation>关于我们</translation>
    </message>
    <message>
        <source>Help Center</source>
        <translation>帮助中心</translation>
    </message>
    <message>
        <source>Legal Notice</source>
        <translation>法律声明</translation>
    </message>
    <message>
        <source>Contact Us</source>
        <translation>联系我们</translation>
    </message>
</context>
<context>
    <name>WebViewContainer</name>
    <message>
        <source>Loading...</source>
        <translation>正在加载...</translation>
    </message>
</context>
<context>
    <name>currentBookWidget</name>
    <message>
        <source>Learn</source>
        <translation>学习</translation>
    </message>
</context>
<context>
    <name>dictView</name>
    <message>
        <source>Clear History</source>
        <translation>清空历史</translation>
    </message>
</context>
<context>
    <name>learnSettingSheet</name>
    <message>
        <source>Display the answer when first learning?</source>
        <translation>初次学习时显示答案？</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <source>New entries appear sequence</source>
        <translation>新词条出现顺序</translation>
    </message>
    <message>
        <source>Original order</source>
        <translation>原始顺序</translation>
    </message>
    <message>
        <source>Positive sequence</source>
        <translation>正序</translation>
    </message>
    <message>
        <source>inverted order</source>
        <translation>倒序</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>逆序</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>乱序</translation>
    </message>
    <message>
        <source>Question order when review</source>
        <translation>复习时的出题顺序</translation>
    </message>
    <message>
        <source>Automatic sequence</source>
        <translation>自动顺序</translation>
    </message>
    <message>
        <source>Difficult at first and easy afterwards</source>
        <translation>先难后易</translation>
    </message>
    <message>
        <source>Easy at first and difficult afterwards</source>
        <translation>先易后难</translation>
    </message>
    <message>
        <source>Random sequence</source>
        <translation>随机顺序</translation>
    </message>
    <message>
        <source>Review program</source>
        <translation>复习方案</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Quick learning</source>
        <translation>快速学习</translation>
    </message>
    <message>
        <source>Long-term learning</source>
        <translation>长期学习</translation>
    </message>
    <message>
        <source>When no</source>
        <translation>选“不认识”后</translation>
    </message>
    <message>
        <source>Immediately</source>
        <translation>立即</translation>
    </message>
    <message>
        <source>1s</source>
        <translation>1秒</translation>
    </message>
    <message>
        <source>2s</source>
        <translation>2秒</translation>
    </message>
    <message>
        <source>3s</source>
        <translation>3秒</translation>
    </message>
    <message>
        <source>4s</source>
        <translation>4秒</translation>
    </message>
    <message>
        <source>5s</source>
        <translation>5秒</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>When yes</source>
        <translation>选“认识”后</translation>
    </message>
</context>
<context>
    <name>loginsheet</name>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot; style=&quot;color:#d05f26&quot;&gt;Register&lt;a/&gt;</source>
        <translation>&lt;a href=&quot;#&quot; style=&quot;color:#d05f26&quot;&gt;注册&lt;a/&gt;</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>服务器</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>自动登录</translation>
    </message>
    <message>
        <source>Get the password back</source>
        <translation>找回密码</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Visitor Login</source>
        <translation>游客登录</translation>
    </message>
</context>
<context>
    <name>orviUpdateWindow</name>
    <message>
        <source>Remind Me Later</source>
        <translation>稍后提醒我</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>立即更新</translation>
    </message>
    <message>
        <source>Re-download</source>
        <translation>重新下载</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>正在检查更新...</translation>
    </message>
    <message>
        <source>Failed to connect Network, please check your device and Network connection.</source>
        <translation>网络连接失败，请检查您的设备和网络连接。</translation>
    </message>
    <message>
        <source>Find new version,update or not?</source>
        <translation>发现新版本，是否更新？</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Importance:</source>
        <translation>重要性：</translation>
    </message>
    <message>
        <source>The current version you are using is the latest one.</source>
        <translation>您使用的已是最新版本。</translation>
    </message>
    <message>
        <source>The latest update is already downloaded on your computer: Update Package: %1, Importance: %2.
Please choose to directly install or re-download the update. Clicking &quot;Cancel&quot; button will exit the update wizard.</source>
        <translation>最新的更新已下载到您的电脑：更新包：%1，重要性：%2。
请选择直接安装或重新下载更新。点击“取消”按钮将退出更新向导。</translation>
    </message>
    <message>
        <source>Update Wizard</source>
        <translation>更新向导</translation>
    </message>
    <message>
        <source>The downloaded update package is damaged and was removed. Please download it again.</source>
        <translation>下载的更新包已损坏，已被删除。请重新下载。</translation>
    </message>
    <message>
        <source>The update package could not be started. You can start it yourself: %1</source>
        <translation>更新包无法启动。您可以自行运行它：%1</translation>
    </message>
</context>
<context>
    <name>orviUpdateWindowClass</name>
    <message>
        <source>orviUpdateWindow</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>稍后提醒我</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>立即更新</translation>
    </message>
    <message>
        <source>Re-download</source>
        <translation>重新下载</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>orvicheckupdate</name>
    <message>
        <source>Check for Updates</source>
        <translation>检查更新</translation>
    </message>
</context>
<context>
    <name>orvicheckupdateClass</name>
    <message>
        <source>orvicheckupdate</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>正在检查更新...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>packdetail</name>
    <message>
        <source>Download Pack</source>
        <translation>下载课本包</translation>
    </message>
    <message>
        <source>Download Voice Pack</source>
        <translation>下载语音包</translation>
    </message>
    <message>
        <source>Pack Downloaded</source>
        <translation>课本包已下载</translation>
    </message>
    <message>
        <source>Voice Pack Downloaded</source>
        <translation>语音包已下载</translation>
    </message>
</context>
<context>
    <name>registersheet</name>
    <message>
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>NickName</source>
        <translation>昵称</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>确认密码</translation>
    </message>
    <message>
        <source>I have inviation code.</source>
        <translation>我有邀请码。</translation>
    </message>
    <message>
        <source>Input invitation code, getting credits.</source>
        <translation>输入邀请码，获得积分。</translation>
    </message>
    <message>
        <source>Invitation Code</source>
        <translation>邀请码</translation>
    </message>
    <message>
        <source>Agree And Register</source>
        <translation>同意并注册</translation>
    </message>
</context>
<context>
    <name>settingSheet</name>
    <message>
        <source>More software</source>
        <translation>更多软件</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意见反馈</translation>
    </message>
    <message>
        <source>My Account</source>
        <translation>我的账户</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>分享</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <source>Change Avatar</source>
        <translation>更换头像</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>View License</source>
        <translation>查看许可协议</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Invite friends</source>
        <translation>邀请好友</translation>
    </message>
    <message>
        <source>Cancel authorization</source>
        <translation>取消授权</translation>
    </message>
    <message>
        <source>Concern us</source>
        <translation>关注我们</translation>
    </message>
    <message>
        <source>Quick Started</source>
        <translation>快速入门</translation>
    </message>
    <message>
        <source>Learn Help</source>
        <translation>学习帮助</translation>
    </message>
    <message>
        <source>Product Info</source>
        <translation>产品信息</translation>
    </message>
</context>
<context>
    <name>voktrendpatternsheet</name>
    <message>
        <source>Day</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>周</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>月</translation>
    </message>
    <message>
        <source>Half year</source>
        <translation>半年</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>一年</translation>
    </message>
    <message>
        <source>Two year</source>
        <translation>两年</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新学</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>复习</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>vokusertasksfm</name>
    <message>
        <source>remind</source>
        <translation>提醒</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>复习</translation>
    </message>
    <message>
        <source>你还没有开始学习</source>
        <translation>你还没有开始学习</translation>
    </message>
</context>
</TS>
